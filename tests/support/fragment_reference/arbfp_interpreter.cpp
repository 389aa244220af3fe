/*
 * Runs the text of a fragment program on the CPU, one line at a time, and reports its colour,
 * depth and kill flag, or the first error. RunProgram builds a Machine, whose constructor files
 * the inputs under the names a program uses for them. Run then checks the frame of the text and
 * hands each statement to Statement, which declares a name or executes an instruction: Read
 * fetches the sources, the arithmetic fills a four-component value, and Write stores it. The steps
 * share the machine's maps and its error text, so a name has to be declared on an earlier line
 * than its first use.
 */
#include "arbfp_interpreter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>
#include <sstream>
#include <vector>

namespace nvemu_test {

namespace {

// Strips spaces and tabs but no other white space, so a carriage return left by getline stays on
// the line. The early return is needed because substr throws when it starts at npos.
std::string Trim(const std::string& s) {
    const size_t begin = s.find_first_not_of(" \t");
    if (begin == std::string::npos) {
        return "";
    }
    const size_t end = s.find_last_not_of(" \t");
    return s.substr(begin, end - begin + 1);
}

// Splits at commas outside braces, so "r0, {1, 2, 3, 4}" gives two parts. An empty string gives
// one empty part rather than none, which is how a TEMP without names gets caught.
std::vector<std::string> SplitOperands(const std::string& s) {
    std::vector<std::string> parts;
    std::string current;
    int braces = 0;
    for (char c : s) {
        if (c == '{') {
            ++braces;
        } else if (c == '}') {
            --braces;
        }
        if (c == ',' && braces == 0) {
            parts.push_back(Trim(current));
            current.clear();
        } else {
            current += c;
        }
    }
    parts.push_back(Trim(current));
    return parts;
}

// Two- and three-letter suffixes are not swizzles, so SplitSuffix leaves them on the name and
// Write has to take them off itself.
bool IsSwizzle(const std::string& s) {
    return (s.size() == 1 || s.size() == 4) && s.find_first_not_of("xyzw") == std::string::npos;
}

// Accepts "xz" but neither "zx" nor "xx", since each position must exceed the one before. The
// first letter is exempt from that test: an x has position 0, the same value `last` starts with.
bool IsMask(const std::string& s) {
    if (s.empty() || s.size() > 4 || s.find_first_not_of("xyzw") != std::string::npos) {
        return false;
    }
    // Components in order, each once.
    const std::string order = "xyzw";
    size_t last = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        const size_t at = order.find(s[i]);
        if (i > 0 && at <= last) {
            return false;
        }
        last = at;
    }
    return true;
}

// Cuts at the last dot, and only if a swizzle follows it: "fragment.texcoord[0].x" splits, while
// "state.fog.color" stays whole with an empty suffix. Operands starting with "result" skip that
// rule; for result.color whatever follows the dot becomes the suffix unchecked, for Write to
// judge.
void SplitSuffix(const std::string& operand, std::string* name, std::string* suffix) {
    const size_t dot = operand.rfind('.');
    if (dot != std::string::npos && IsSwizzle(operand.substr(dot + 1)) &&
        operand.compare(0, 6, "result") != 0) {
        *name = operand.substr(0, dot);
        *suffix = operand.substr(dot + 1);
        return;
    }
    if (operand.compare(0, 13, "result.color.") == 0) {
        *name = "result.color";
        *suffix = operand.substr(13);
        return;
    }
    *name = operand;
    suffix->clear();
}

// Takes one of x, y, z or w; for another character find gives npos and the result is no valid
// index.
int Component(char c) {
    return static_cast<int>(std::string("xyzw").find(c));
}

// Holds the state of a single run. Nothing resets the registers, declarations or flags, so a
// second Run on the same object would start from what the first one left.
class Machine {
  public:
    // Indexed names are stored spelled out, so "fragment.texcoord[3]" is a plain map lookup and
    // "fragment.texcoord[8]" fails as undeclared without a range check.
    explicit Machine(const ProgramInputs& inputs) : inputs_(inputs) {
        inputValues_["fragment.color.primary"] = inputs.primary;
        inputValues_["fragment.color"] = inputs.primary;
        inputValues_["fragment.color.secondary"] = inputs.secondary;
        inputValues_["fragment.fogcoord"] = {inputs.fogcoord, 0, 0, 1};
        inputValues_["state.fog.color"] = inputs.fogColor;
        inputValues_["state.fog.params"] = inputs.fogParams;
        for (int i = 0; i < 8; ++i) {
            inputValues_["fragment.texcoord[" + std::to_string(i) + "]"] = inputs.texcoord[i];
            inputValues_["state.texenv[" + std::to_string(i) + "].color"] = inputs.texenvColor[i];
        }
        for (int i = 0; i < 48; ++i) {
            inputValues_["program.local[" + std::to_string(i) + "]"] = inputs.local[i];
        }
        inputValues_["state.depth.range"] = inputs.depthRange;
    }

    ProgramResult Run(const std::string& text) {
        std::istringstream stream(text);
        std::string line;
        int number = 0;
        bool header = false, end = false;
        while (std::getline(stream, line)) {
            // Counted before blank and comment lines are skipped, so that the number in an error
            // matches the line in the text.
            ++number;
            line = Trim(line);
            if (line.empty() || line[0] == '#') {
                continue;
            }
            if (!header) {
                if (line != "!!ARBfp1.0") {
                    return Fail(number, "missing header");
                }
                header = true;
                continue;
            }
            if (end) {
                return Fail(number, "text after END");
            }
            if (line == "END") {
                end = true;
                continue;
            }
            // A statement ends with the last character of its line, so neither a second statement
            // nor a comment may follow it there.
            if (line.back() != ';') {
                return Fail(number, "missing ';'");
            }
            line.pop_back();
            if (!Statement(line)) {
                return Fail(number, error_ + " in: " + line);
            }
        }
        if (!end) {
            return Fail(number, "missing END");
        }
        // A masked write to result.color is enough to pass, but a program that writes nothing
        // except depth is refused.
        if (!resultWritten_) {
            return Fail(number, "result.color never written");
        }
        result_.ok = true;
        return result_;
    }

  private:
    // Starts from a fresh result, so a failed run returns no colour, depth or kill flag from the
    // statements that did execute.
    ProgramResult Fail(int line, const std::string& what) {
        ProgramResult failed;
        failed.error = "line " + std::to_string(line) + ": " + what;
        return failed;
    }

    // Expects the line without its semicolon. On false, error_ says why and Run stops there.
    bool Statement(const std::string& line) {
        const size_t space = line.find(' ');
        const std::string op = line.substr(0, space);
        const std::string rest = space == std::string::npos ? "" : Trim(line.substr(space + 1));
        if (op == "TEMP") {
            for (const std::string& name : SplitOperands(rest)) {
                if (name.empty() || declared_.count(name)) {
                    error_ = "bad or repeated TEMP " + name;
                    return false;
                }
                declared_.insert(name);
                temps_[name] = {0, 0, 0, 0};
                // Uninitialised temporaries are undefined: poison them.
                temps_[name] = {NAN, NAN, NAN, NAN};
            }
            return true;
        }
        // The value is either four numbers in braces or the name of a state or program.local
        // input, which is copied into the parameter. Fragment attributes are refused because they
        // vary, whereas a parameter is a constant.
        if (op == "PARAM") {
            const size_t equals = rest.find('=');
            if (equals == std::string::npos) {
                error_ = "PARAM without '='";
                return false;
            }
            const std::string name = Trim(rest.substr(0, equals));
            const std::string value = Trim(rest.substr(equals + 1));
            if (declared_.count(name)) {
                error_ = "repeated name " + name;
                return false;
            }
            Color c{};
            if (!value.empty() && value[0] == '{') {
                std::vector<std::string> parts = SplitOperands(value.substr(1, value.size() - 2));
                if (parts.size() != 4) {
                    error_ = "PARAM vector needs four values";
                    return false;
                }
                for (int i = 0; i < 4; ++i) {
                    c[i] = std::strtof(parts[i].c_str(), nullptr);
                }
            } else if (inputValues_.count(value) && value.compare(0, 8, "fragment") != 0) {
                c = inputValues_[value];
            } else {
                error_ = "unknown binding " + value;
                return false;
            }
            declared_.insert(name);
            params_[name] = c;
            return true;
        }
        std::string base = op;
        bool saturate = false;
        // "MUL_SAT" becomes MUL with the clamp set. The length test keeps the subtraction from
        // wrapping on short names.
        if (base.size() > 4 && base.compare(base.size() - 4, 4, "_SAT") == 0) {
            saturate = true;
            base = base.substr(0, base.size() - 4);
        }
        std::vector<std::string> operands = SplitOperands(rest);
        if (base == "KIL") {
            Color v;
            if (operands.size() != 1 || !Read(operands[0], &v)) {
                return false;
            }
            // One component below zero is enough, and zero itself does not kill. Execution goes on
            // afterwards, so mistakes further down the text are still reported.
            for (float x : v) {
                if (x < 0) {
                    result_.killed = true;
                }
            }
            return true;
        }
        // Counts sources without the destination. For the texture instructions the unit and the
        // target count as sources too.
        static const std::map<std::string, int> kArity = {
            {"MOV", 1}, {"MAX", 2}, {"MIN", 2}, {"ADD", 2}, {"SUB", 2}, {"MUL", 2},
            {"MAD", 3}, {"DP3", 2}, {"DP4", 2}, {"RCP", 1}, {"CMP", 3}, {"LRP", 3},
            {"SLT", 2}, {"SGE", 2}, {"EX2", 1}, {"POW", 2}, {"TEX", 3}, {"TXP", 3}};
        const auto arity = kArity.find(base);
        if (arity == kArity.end()) {
            error_ = "unknown instruction " + base;
            return false;
        }
        if (static_cast<int>(operands.size()) != arity->second + 1) {
            error_ = "wrong operand count";
            return false;
        }
        Color value{};
        if (base == "TEX" || base == "TXP") {
            Color coord;
            if (!Read(operands[1], &coord)) {
                return false;
            }
            const std::string& unitText = operands[2];
            // An empty operand already fails the prefix comparison, so back() is not reached on an
            // empty string.
            if (unitText.compare(0, 8, "texture[") != 0 || unitText.back() != ']') {
                error_ = "bad texture unit";
                return false;
            }
            const int unit = std::atoi(unitText.c_str() + 8);
            const std::string target = operands[3];
            static const std::set<std::string> kTargets = {"1D", "2D", "3D", "CUBE", "RECT"};
            if (!kTargets.count(target)) {
                error_ = "bad texture target";
                return false;
            }
            // Divides by the fourth component, which itself stays as it is: (2, 4, 6, 2) becomes
            // (1, 2, 3, 2).
            if (base == "TXP") {
                for (int i = 0; i < 3; ++i) {
                    coord[i] /= coord[3];
                }
            }
            // Without a sampler a texel reads as four zeros.
            value = inputs_.sample ? inputs_.sample(unit, target, coord) : Color{};
        } else {
            // The sources are copied before anything is stored, so an instruction may write a
            // register it also reads, as in "MUL r0, r0, r0.w".
            Color s[3];
            for (int i = 0; i < arity->second; ++i) {
                if (!Read(operands[i + 1], &s[i])) {
                    return false;
                }
            }
            // Dot products and scalar instructions ignore c and so give the same number in each
            // component: DP3 of (1, 2, 3) and (4, 5, 6) is 32 in all four.
            for (int c = 0; c < 4; ++c) {
                const float a = s[0][c], b = s[1][c], d = s[2][c];
                float r = 0;
                if (base == "MOV") {
                    r = a;
                } else if (base == "MAX") {
                    r = std::max(a, b);
                } else if (base == "MIN") {
                    r = std::min(a, b);
                } else if (base == "ADD") {
                    r = a + b;
                } else if (base == "SUB") {
                    r = a - b;
                } else if (base == "MUL") {
                    r = a * b;
                } else if (base == "MAD") {
                    r = a * b + d;
                } else if (base == "DP3") {
                    r = s[0][0] * s[1][0] + s[0][1] * s[1][1] + s[0][2] * s[1][2];
                } else if (base == "DP4") {
                    r = s[0][0] * s[1][0] + s[0][1] * s[1][1] + s[0][2] * s[1][2] +
                        s[0][3] * s[1][3];
                } else if (base == "CMP") {
                    // Strictly below zero picks the second source; zero picks the third.
                    r = a < 0 ? b : d;
                } else if (base == "LRP") {
                    // The first source is the weight of the second: 0.25 between 8 and 4 gives 2 +
                    // 3 = 5.
                    r = a * b + (1 - a) * d;
                } else if (base == "SLT") {
                    r = a < b ? 1.0f : 0.0f;
                } else if (base == "SGE") {
                    r = a >= b ? 1.0f : 0.0f;
                } else if (base == "EX2") {
                    r = std::exp2(s[0][0]);
                } else if (base == "RCP") {
                    r = 1.0f / s[0][0];
                } else if (base == "POW") {
                    r = std::pow(s[0][0], s[1][0]);
                }
                value[c] = r;
            }
            // Runs after the arithmetic but before Write, so a rejected instruction stores
            // nothing. A bare "r0" has an empty suffix and fails just as "r0.xyzw" does; "r0.x"
            // passes.
            if (base == "EX2" || base == "RCP" || base == "POW") {
                // Scalar instructions need scalar sources.
                for (int i = 1; i <= arity->second; ++i) {
                    std::string name, suffix;
                    SplitSuffix(operands[i][0] == '-' ? operands[i].substr(1) : operands[i], &name,
                                &suffix);
                    if (suffix.size() != 1) {
                        error_ = "scalar source needs one component";
                        return false;
                    }
                }
            }
        }
        if (saturate) {
            for (float& v : value) {
                // The argument order matters for the NaN of an unset temporary: comparisons with
                // NaN are false, so max and min both return their first argument and the poison
                // survives the clamp.
                v = std::min(std::max(v, 0.0f), 1.0f);
            }
        }
        return Write(operands[0], value);
    }

    // Looks the name up first, then applies the swizzle, then the sign. With r0 = (1, 2, 3, 4),
    // "-r0.wzyx" reads as (-4, -3, -2, -1), and "r0.w" as 4 in each component. Inputs may be named
    // directly, without a PARAM.
    bool Read(const std::string& text, Color* out) {
        std::string operand = text;
        bool negate = false;
        if (!operand.empty() && operand[0] == '-') {
            negate = true;
            operand = operand.substr(1);
        }
        std::string name, swizzle;
        SplitSuffix(operand, &name, &swizzle);
        Color v;
        if (temps_.count(name)) {
            v = temps_[name];
        } else if (params_.count(name)) {
            v = params_[name];
        } else if (inputValues_.count(name) && name.compare(0, 8, "fragment") == 0) {
            v = inputValues_[name];
        } else if (inputValues_.count(name) &&
                   (name.compare(0, 5, "state") == 0 || name.compare(0, 7, "program") == 0)) {
            v = inputValues_[name];
        } else {
            error_ = "undeclared " + name;
            return false;
        }
        Color swizzled;
        for (int c = 0; c < 4; ++c) {
            const char component =
                swizzle.empty() ? "xyzw"[c] : swizzle[swizzle.size() == 1 ? 0 : c];
            swizzled[c] = v[Component(component)];
            if (negate) {
                swizzled[c] = -swizzled[c];
            }
        }
        *out = swizzled;
        return true;
    }

    // Stores the components the mask names, or all four without a mask. Parameters and inputs
    // match no branch below, which makes them read-only.
    bool Write(const std::string& text, const Color& value) {
        std::string name, mask;
        SplitSuffix(text, &name, &mask);
        if (text.find('.') != std::string::npos && name != "result.color") {
            // SplitSuffix keeps a 2- or 3-letter mask on the name.
            const size_t dot = text.rfind('.');
            name = text.substr(0, dot);
            mask = text.substr(dot + 1);
        }
        if (!mask.empty() && !IsMask(mask)) {
            error_ = "bad write mask " + mask;
            return false;
        }
        Color* target = nullptr;
        if (name == "result.color") {
            target = &result_.color;
            resultWritten_ = true;
        } else if (name == "result.depth") {
            // "result.depth" without a suffix fails earlier, since "depth" is then taken for the
            // mask.
            if (mask != "z") {
                error_ = "result.depth takes .z";
                return false;
            }
            result_.depthWritten = true;
            result_.depth = value[2];
            return true;
        } else if (temps_.count(name)) {
            target = &temps_[name];
        } else {
            error_ = "cannot write " + name;
            return false;
        }
        // Components outside the mask keep their old value, so a fresh temporary written through
        // ".xyz" still has NaN in w.
        for (int c = 0; c < 4; ++c) {
            if (mask.empty() || mask.find("xyzw"[c]) != std::string::npos) {
                (*target)[c] = value[c];
            }
        }
        return true;
    }

    // A reference, so the caller's inputs have to outlive the machine.
    const ProgramInputs& inputs_;
    std::map<std::string, Color> inputValues_;
    std::map<std::string, Color> temps_;
    std::map<std::string, Color> params_;
    // Shared by TEMP and PARAM, so a name cannot be declared once as each.
    std::set<std::string> declared_;
    ProgramResult result_;
    bool resultWritten_ = false;
    std::string error_;
};

} // namespace

// A new machine for each call keeps one program's registers out of the next.
ProgramResult RunProgram(const std::string& text, const ProgramInputs& inputs) {
    Machine machine(inputs);
    return machine.Run(text);
}

} // namespace nvemu_test
