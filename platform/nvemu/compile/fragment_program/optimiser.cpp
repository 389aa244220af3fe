/*
 * Reads the text of an ARB fragment program into a list of instructions, simplifies that list and
 * prints it back as text. The passes share one vector and mark entries as removed instead of
 * erasing them, so indices and pointers into it stay valid, and each pass has to skip removed
 * entries. They reason in textual order, which works because the accepted opcodes contain no
 * branches. The simplifying passes repeat for a few rounds, since one exposes work for another,
 * and the two passes that deal with program outputs run once afterwards. Text that the parser
 * can't read in full comes back unchanged.
 */
#include "optimiser.h"

#include <array>
#include <cstring>
#include <map>
#include <set>
#include <sstream>
#include <vector>

namespace nvemu {

namespace {

// Which positions of a source swizzle an opcode consumes. Componentwise opcodes read the positions
// in their write mask; ReadPositions turns the other values into fixed sets.
enum class Reads { Componentwise, Dot3, Dot4, All, None };

struct OpcodeInfo {
    const char* name;
    int sources;
    Reads reads;
    bool texture;
};

// An opcode missing from this table makes the parse fail, and the whole program is then left as it
// was. An opcode may be marked Componentwise only if result component c depends on nothing but
// position c of each source, because mask narrowing and result reuse rely on that.
const OpcodeInfo kOpcodes[] = {
    {"ABS", 1, Reads::Componentwise, false},
    {"ADD", 2, Reads::Componentwise, false},
    {"CMP", 3, Reads::Componentwise, false},
    {"FLR", 1, Reads::Componentwise, false},
    {"FRC", 1, Reads::Componentwise, false},
    {"LRP", 3, Reads::Componentwise, false},
    {"MAD", 3, Reads::Componentwise, false},
    {"MAX", 2, Reads::Componentwise, false},
    {"MIN", 2, Reads::Componentwise, false},
    {"MOV", 1, Reads::Componentwise, false},
    {"MUL", 2, Reads::Componentwise, false},
    {"SGE", 2, Reads::Componentwise, false},
    {"SLT", 2, Reads::Componentwise, false},
    {"SUB", 2, Reads::Componentwise, false},
    {"DP3", 2, Reads::Dot3, false},
    {"DP4", 2, Reads::Dot4, false},
    {"RCP", 1, Reads::All, false},
    {"RSQ", 1, Reads::All, false},
    {"EX2", 1, Reads::All, false},
    {"LG2", 1, Reads::All, false},
    {"POW", 2, Reads::All, false},
    {"TEX", 1, Reads::All, true},
    {"TXP", 1, Reads::All, true},
    {"TXB", 1, Reads::All, true},
    {"KIL", 1, Reads::All, false},
};

// Returns a pointer into the static table, so two instructions have the same opcode exactly when
// their `op` pointers are equal. ReuseResults compares them that way.
const OpcodeInfo* FindOpcode(const std::string& name) {
    for (const OpcodeInfo& info : kOpcodes)
        if (name == info.name)
            return &info;
    return nullptr;
}

// The sign and a recognised swizzle are split off the name: "-K.y" is stored as negate, "K" and
// "yyyy". With one spelling per meaning, passes can compare operands as strings.
struct Operand {
    bool negate = false;
    std::string name;    // a temporary's name, or the whole text of anything else
    std::string swizzle; // four components ("xyzw" when none was written)
    bool temporary = false;
};

// A null `op` marks a line that is printed from `line` as it stood. When `op` is set, the text is
// rebuilt from the other fields and `line` is ignored, so a pass has to change the fields.
struct Instruction {
    std::string line; // the original text, for lines that are not instructions
    const OpcodeInfo* op = nullptr;
    bool saturate = false;
    bool hasDestination = false;
    // For a temporary the swizzle stays empty and `mask` alone decides what is printed. For an
    // output the swizzle keeps the mask text, and `mask` holds the same components as bits.
    Operand destination; // `swizzle` holds the write mask's components
    unsigned mask = 0;
    std::vector<Operand> sources;
    std::vector<std::string> extra; // texture image unit and target
    bool removed = false;
};

// Maps x, y, z, w to 1, 2, 4, 8 and anything else to 0. The test for '\0' is needed because strchr
// also finds the string's terminator, which would otherwise give 16.
unsigned Bit(char c) {
    const char* at = std::strchr("xyzw", c);
    return at != nullptr && c != '\0' ? 1u << (at - "xyzw") : 0;
}

// The character must be one of x, y, z or w, since a failed search is not checked. Swizzles that
// came through ParseSource meet this.
int Index(char c) {
    return static_cast<int>(std::strchr("xyzw", c) - "xyzw");
}

std::string Trim(const std::string& s) {
    size_t a = s.find_first_not_of(' '), b = s.find_last_not_of(' ');
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

// Splits "T1.wxxx" into name and suffix for a temporary; false when the suffix is not a plain
// xyzw swizzle or mask.
bool SplitTemporary(const std::string& text, const std::set<std::string>& temps, std::string& name,
                    std::string& suffix) {
    // `name` is filled in even when the function returns false. Callers look it up again to tell a
    // register that is no temporary from a temporary with an unreadable suffix.
    size_t dot = text.find('.');
    name = text.substr(0, dot);
    if (temps.count(name) == 0)
        return false;
    suffix = dot == std::string::npos ? std::string() : text.substr(dot + 1);
    for (char c : suffix)
        if (Bit(c) == 0)
            return false;
    return true;
}

// Other registers: a trailing xyzw component list is their swizzle.
void SplitOther(const std::string& text, std::string& name, std::string& suffix) {
    // Splits at the last dot and accepts one or four components. "fragment.texcoord[0].x" gives
    // the register and "x", while "fragment.color.primary" stays whole because "primary" is no
    // swizzle.
    size_t dot = text.rfind('.');
    suffix = dot == std::string::npos ? std::string() : text.substr(dot + 1);
    bool swizzle = !suffix.empty() && (suffix.size() == 1 || suffix.size() == 4);
    for (char c : suffix)
        swizzle = swizzle && Bit(c) != 0;
    if (!swizzle) {
        name = text;
        suffix.clear();
    } else {
        name = text.substr(0, dot);
    }
}

bool ParseSource(const std::string& token, const std::set<std::string>& temps, Operand& out) {
    std::string text = token;
    out.negate = !text.empty() && text[0] == '-';
    if (out.negate)
        text = text.substr(1);
    std::string suffix;
    out.temporary = SplitTemporary(text, temps, out.name, suffix);
    if (!out.temporary) {
        // Treating such an operand as some other register would hide a read of the temporary from
        // the liveness and copy passes, so the parse fails instead.
        if (temps.count(out.name) != 0)
            return false; // a temporary with a suffix the pass does not read
        SplitOther(text, out.name, suffix);
    }
    // Widens the suffix to four components: none becomes "xyzw" and "w" becomes "wwww". Two or
    // three letters are not a source swizzle, and the parse fails.
    if (suffix.empty())
        suffix = "xyzw";
    else if (suffix.size() == 1)
        suffix = std::string(4, suffix[0]);
    else if (suffix.size() != 4)
        return false;
    out.swizzle = suffix;
    return true;
}

// Undoes ParseSource: "xyzw" prints no suffix, and four equal components print as one, so "wwww"
// becomes ".w".
std::string SourceText(const Operand& operand) {
    std::string text = operand.negate ? "-" : "";
    text += operand.name;
    if (operand.swizzle != "xyzw") {
        bool same = operand.swizzle.find_first_not_of(operand.swizzle[0]) == std::string::npos;
        text += '.';
        text += same ? operand.swizzle.substr(0, 1) : operand.swizzle;
    }
    return text;
}

// Fills `instruction` from one statement without its semicolon. On false the record may be half
// filled, and the caller drops the whole attempt.
bool ParseInstruction(const std::string& body, const std::set<std::string>& temps,
                      Instruction& instruction) {
    size_t space = body.find(' ');
    std::string opcode = body.substr(0, space);
    if (opcode.size() > 4 && opcode.compare(opcode.size() - 4, 4, "_SAT") == 0) {
        instruction.saturate = true;
        opcode.resize(opcode.size() - 4);
    }
    instruction.op = FindOpcode(opcode);
    if (instruction.op == nullptr || space == std::string::npos)
        return false;
    std::vector<std::string> tokens;
    std::stringstream list(body.substr(space + 1));
    for (std::string token; std::getline(list, token, ',');)
        tokens.push_back(Trim(token));
    size_t at = 0;
    // KIL has no destination, so its first token is already a source. In the other opcodes the
    // sources start at the second token.
    instruction.hasDestination = instruction.op->name != std::string("KIL");
    if (instruction.hasDestination) {
        if (tokens.empty())
            return false;
        std::string suffix;
        Operand& d = instruction.destination;
        d.temporary = SplitTemporary(tokens[0], temps, d.name, suffix);
        if (!d.temporary) {
            if (temps.count(d.name) != 0)
                return false;
            // result.color.xyz: a write mask on an output.
            size_t dot = tokens[0].rfind('.');
            // "result.color.xyz" splits into "result.color" and a mask of 7. In "result.color" the
            // suffix "color" is not made of components, so the name stays whole and the mask is
            // 15.
            suffix = dot == std::string::npos ? std::string() : tokens[0].substr(dot + 1);
            bool masked = !suffix.empty();
            for (char c : suffix)
                masked = masked && Bit(c) != 0;
            d.name = masked ? tokens[0].substr(0, dot) : tokens[0];
            d.swizzle = masked ? suffix : std::string();
            instruction.mask = 0;
            for (char c : masked ? suffix : std::string("xyzw"))
                instruction.mask |= Bit(c);
        } else {
            instruction.mask = suffix.empty() ? 0xF : 0;
            for (char c : suffix)
                instruction.mask |= Bit(c);
        }
        at = 1;
    }
    if (tokens.size() < at + instruction.op->sources)
        return false;
    for (int i = 0; i < instruction.op->sources; ++i) {
        Operand source;
        if (!ParseSource(tokens[at + i], temps, source))
            return false;
        instruction.sources.push_back(source);
    }
    for (size_t i = at + instruction.op->sources; i < tokens.size(); ++i)
        instruction.extra.push_back(tokens[i]);
    // Tokens left after the sources are the image unit and target of a fetch. On other opcodes
    // they mean the operands were misread, so the parse fails.
    return instruction.op->texture || instruction.extra.empty();
}

std::string InstructionText(const Instruction& instruction) {
    std::string text = instruction.op->name;
    if (instruction.saturate)
        text += "_SAT";
    text += ' ';
    std::vector<std::string> parts;
    if (instruction.hasDestination) {
        std::string d = instruction.destination.name;
        // A temporary's mask is printed from the bits, which is how the narrowing in
        // RemoveDeadCode reaches the text. A full mask is left out.
        if (!instruction.destination.temporary && !instruction.destination.swizzle.empty()) {
            d += '.' + instruction.destination.swizzle;
        } else if (instruction.destination.temporary && instruction.mask != 0xF) {
            d += '.';
            for (int c = 0; c < 4; ++c)
                if (instruction.mask & (1u << c))
                    d += "xyzw"[c];
        }
        parts.push_back(d);
    }
    for (const Operand& source : instruction.sources)
        parts.push_back(SourceText(source));
    for (const std::string& extra : instruction.extra)
        parts.push_back(extra);
    for (size_t i = 0; i < parts.size(); ++i)
        text += (i ? ", " : "") + parts[i];
    return text + ";";
}

// Positions of a source's swizzle that the instruction reads, as a bit set.
unsigned ReadPositions(const Instruction& instruction) {
    // "MUL T.xz, A.wzyx, B" has positions 0 and 2 in its mask, so it reads A.w and A.y. The
    // default of all four may overstate what an opcode uses, which at worst keeps a component
    // alive longer than needed.
    switch (instruction.op->reads) {
    case Reads::Componentwise:
        return instruction.mask;
    case Reads::Dot3:
        return 0x7;
    default:
        return 0xF;
    }
}

// What a temporary's component holds when it is a plain copy of another value.
struct Copy {
    // After "MOV T1.y, -K.w" the entry for T1's y holds negate, "K" and 'w'. Each component has
    // its own entry, as separate moves may fill them from different registers.
    bool valid = false;
    bool negate = false;
    std::string name;
    char component = 'x';
    bool temporary = false;
};

// Walks forward with a table of the temporaries' components that currently equal another value,
// and makes later sources read the original. The moves themselves stay; RemoveDeadCode drops them
// once nothing reads them.
void PropagateCopies(std::vector<Instruction>& program) {
    std::map<std::string, std::array<Copy, 4>> copies;
    // A write ends two kinds of entry: copies taken from the overwritten components, and what
    // those components themselves held. Copies of registers that are not temporaries survive,
    // since inputs and parameters don't change while the program runs.
    auto forget = [&copies](const std::string& name, unsigned mask) {
        for (auto& [temp, held] : copies)
            for (Copy& copy : held)
                if (copy.valid && copy.temporary && copy.name == name &&
                    (mask & Bit(copy.component)))
                    copy.valid = false;
        auto found = copies.find(name);
        if (found != copies.end())
            for (int c = 0; c < 4; ++c)
                if (mask & (1u << c))
                    found->second[c].valid = false;
    };
    for (Instruction& instruction : program) {
        // A removed copy no longer runs: what it copied must not stand in for its destination.
        if (instruction.op == nullptr || instruction.removed)
            continue;
        const unsigned positions = ReadPositions(instruction);
        if (!instruction.op->texture && instruction.op->name != std::string("KIL")) {
            for (Operand& source : instruction.sources) {
                if (!source.temporary)
                    continue;
                auto found = copies.find(source.name);
                if (found == copies.end())
                    continue;
                // An operand can name one register with one sign, so the components it reads must
                // all be copies from the same register with the same sign. Otherwise the source is
                // left alone.
                const Copy* first = nullptr;
                bool usable = true;
                for (int p = 0; p < 4 && usable; ++p) {
                    if (!(positions & (1u << p)))
                        continue;
                    const Copy& copy = found->second[Index(source.swizzle[p])];
                    usable = copy.valid && (first == nullptr || (copy.name == first->name &&
                                                                 copy.negate == first->negate));
                    if (first == nullptr)
                        first = &copy;
                }
                if (!usable || first == nullptr)
                    continue;
                std::string swizzle(4, ' ');
                for (int p = 0; p < 4; ++p) {
                    swizzle[p] = (positions & (1u << p))
                                     ? found->second[Index(source.swizzle[p])].component
                                     : ' ';
                }
                // Unread positions repeat the one component read ("K.x"), or else keep their
                // own, so that "T1.xyzw" prints as "T1".
                const size_t read = swizzle.find_first_not_of(' ');
                // With mask xy and both components copied from K.y, the swizzle is "yy  " and
                // fills up to "yyyy", the form IsLiteral recognises. Copies of A.x and A.y give
                // "xy  ", which becomes "xyzw" and prints as plain "A".
                const bool one = swizzle.find_first_not_of(std::string(" ") + swizzle[read]) ==
                                 std::string::npos;
                for (int p = 0; p < 4; ++p)
                    if (swizzle[p] == ' ')
                        swizzle[p] = one ? swizzle[read] : "xyzw"[p];
                // Two negations cancel: reading -T1 where T1 holds -A becomes a read of A.
                source.negate = source.negate != first->negate;
                source.temporary = first->temporary;
                source.name = first->name;
                source.swizzle = swizzle;
            }
        }
        if (!instruction.hasDestination || !instruction.destination.temporary)
            continue;
        const std::string& name = instruction.destination.name;
        // This comes after the sources were rewritten, since they read the values from before the
        // write, and before the new copy is recorded, since it would wipe that copy out. It also
        // ends entries whose original this very move overwrites.
        forget(name, instruction.mask);
        if (instruction.op->name == std::string("MOV") && !instruction.saturate) {
            const Operand& source = instruction.sources[0];
            // In "MOV T1.xy, T1.yxzw" the value copied into x came from a y that the same
            // instruction replaces, so no lasting copy exists to record.
            if (source.temporary && source.name == name)
                continue;
            std::array<Copy, 4>& held = copies[name];
            for (int c = 0; c < 4; ++c)
                if (instruction.mask & (1u << c))
                    held[c] =
                        Copy{true, source.negate, source.name, source.swizzle[c], source.temporary};
            // A copy of a copy is a copy of the original, which outlives the middle one.
            for (int c = 0; c < 4; ++c) {
                // Needed where the rewrite above had to give up. If T1.x copies A.x and T1.y
                // copies B.x, "MOV T2.xy, T1" can't name both registers, yet T2.x can still be
                // recorded as A.x and T2.y as B.x. One step is enough, because the middle's
                // entries were resolved when they were recorded.
                if (!(instruction.mask & (1u << c)) || !held[c].temporary)
                    continue;
                auto middle = copies.find(held[c].name);
                if (middle == copies.end() || !middle->second[Index(held[c].component)].valid)
                    continue;
                const Copy original = middle->second[Index(held[c].component)];
                held[c] = Copy{true, held[c].negate != original.negate, original.name,
                               original.component, original.temporary};
            }
        }
    }
}

// Compares operands in order, so a product with its factors swapped does not count as the same.
bool SameSources(const Instruction& a, const Instruction& b) {
    if (a.sources.size() != b.sources.size())
        return false;
    for (size_t i = 0; i < a.sources.size(); ++i)
        if (a.sources[i].negate != b.sources[i].negate || a.sources[i].name != b.sources[i].name ||
            a.sources[i].swizzle != b.sources[i].swizzle)
            return false;
    return true;
}

// Ignores the mask: a write to any component counts, which errs towards refusing a change.
bool Writes(const Instruction& instruction, const std::string& name) {
    return !instruction.removed && instruction.op != nullptr && instruction.hasDestination &&
           instruction.destination.name == name;
}

// An arithmetic instruction that repeats an earlier one whose sources and result are still
// unchanged becomes a copy of that result (which copy propagation then removes).
void ReuseResults(std::vector<Instruction>& program) {
    for (size_t i = 0; i < program.size(); ++i) {
        Instruction& later = program[i];
        if (later.op == nullptr || later.removed || later.op->texture || !later.hasDestination ||
            !later.destination.temporary || later.op->reads != Reads::Componentwise)
            continue;
        for (size_t j = i; j-- > 0;) {
            const Instruction& earlier = program[j];
            // The earlier mask must cover the later one. After "MUL T1.xyz, A, B", a "MUL T2.x, A,
            // B" passes because 7 & 1 is 1, and it becomes "MOV T2.x, T1".
            if (earlier.op == later.op && !earlier.removed && earlier.saturate == later.saturate &&
                earlier.destination.temporary && (earlier.mask & later.mask) == later.mask &&
                SameSources(earlier, later) && earlier.destination.name != later.destination.name) {
                bool unchanged = true;
                for (size_t k = j + 1; k < i && unchanged; ++k) {
                    unchanged = !Writes(program[k], earlier.destination.name);
                    for (const Operand& source : earlier.sources)
                        unchanged =
                            unchanged && !(source.temporary && Writes(program[k], source.name));
                }
                // An instruction such as "ADD T1, T1, A" overwrites its own source, so the same
                // text further down adds to a different T1 and is no repeat.
                for (const Operand& source : earlier.sources)
                    unchanged =
                        unchanged && !(source.temporary && source.name == earlier.destination.name);
                if (unchanged) {
                    later.op = FindOpcode("MOV");
                    // The earlier result was computed with the same saturate setting, so a plain
                    // copy already has the right value.
                    later.saturate = false;
                    Operand copy;
                    copy.name = earlier.destination.name;
                    copy.temporary = true;
                    copy.swizzle = "xyzw";
                    later.sources.assign(1, copy);
                }
                break;
            }
            if (Writes(earlier, later.destination.name))
                break;
        }
    }
}

// "OP T, ...; MOV result.x, T;" with T read nowhere else becomes "OP result.x, ...;".
void WriteResultsDirectly(std::vector<Instruction>& program) {
    // Points to the nearest kept instruction above the current one. Lines without an opcode don't
    // reset it, so a comment between the two doesn't prevent the merge.
    Instruction* previous = nullptr;
    for (size_t i = 0; i < program.size(); ++i) {
        Instruction& move = program[i];
        if (move.op == nullptr || move.removed)
            continue;
        Instruction* op = previous;
        previous = &move;
        // The masks must match and the swizzle must be plain, so that each output component
        // receives the value computed for it. The writer keeps its own saturate, so "MUL_SAT T, A,
        // B; MOV result.color, T;" becomes "MUL_SAT result.color, A, B;".
        if (op == nullptr || move.op->name != std::string("MOV") || move.saturate ||
            move.destination.temporary || !move.hasDestination || !op->hasDestination ||
            !op->destination.temporary || op->mask != move.mask ||
            move.sources[0].name != op->destination.name || move.sources[0].negate ||
            move.sources[0].swizzle != "xyzw" || op->op->reads != Reads::Componentwise)
            continue;
        bool readLater = false;
        for (size_t k = i + 1; k < program.size() && !readLater; ++k)
            for (const Operand& source : program[k].sources)
                readLater = readLater || (!program[k].removed && source.temporary &&
                                          source.name == op->destination.name);
        if (readLater)
            continue;
        op->destination = move.destination;
        move.removed = true;
        // The move is gone, so the merged writer is now the nearest instruction above the next
        // one.
        previous = op;
    }
}

// Sharing the enum's name does no harm: before `::` the compiler looks for types and namespaces,
// so Reads::Componentwise below still means the enum.
bool Reads(const Instruction& instruction, const std::string& name) {
    if (instruction.removed || instruction.op == nullptr)
        return false;
    for (const Operand& source : instruction.sources)
        if (source.temporary && source.name == name)
            return true;
    return false;
}

// Requires the same component in all four positions. The folds take K.x as 0 and K.y as 1 without
// checking the declaration, so the program text has to define K that way.
bool IsLiteral(const Operand& operand, bool negate, char component) {
    return operand.name == "K" && operand.negate == negate &&
           operand.swizzle == std::string(4, component);
}

// A clamp to [-1, 1] (MIN with 1, MAX with -1 or 0) that only feeds a saturate changes nothing:
// the saturate reads the clamp's input instead.
bool ClampFeedsSaturate(const Instruction& clamp) {
    // A saturate clamps to [0, 1], which lies inside the clamp's range. An input of -3 becomes -1
    // under MAX with -1 and then 0, the same as saturating -3 directly. The literal has to be the
    // second source.
    if (clamp.saturate || clamp.sources.size() != 2)
        return false;
    const std::string name = clamp.op->name;
    return (name == "MIN" && IsLiteral(clamp.sources[1], false, 'y')) ||
           (name == "MAX" &&
            (IsLiteral(clamp.sources[1], true, 'y') || IsLiteral(clamp.sources[1], false, 'x')));
}

// "OP S, ...; ...; MOV_SAT D, S;" with S read nowhere else and D untouched in between becomes
// "OP_SAT D, ...;", after looking through clamps that the saturate makes redundant.
void FoldSaturates(std::vector<Instruction>& program) {
    for (size_t i = 0; i < program.size(); ++i) {
        Instruction& move = program[i];
        if (move.op == nullptr || move.removed || move.op->name != std::string("MOV") ||
            !move.saturate || !move.destination.temporary || move.sources[0].negate ||
            !move.sources[0].temporary || move.sources[0].swizzle != "xyzw")
            continue;
        // Each turn looks through one clamp. In "MAD T0, ...; MAX T1, T0, -K.y; MIN T1, T1, K.y;
        // MOV_SAT T2, T1;" the first turn drops MIN, the second drops MAX so that the move reads
        // T0, and the third yields "MAD_SAT T2, ...", provided nothing else reads T0 or T1.
        bool folded = true;
        while (folded) {
            folded = false;
            const std::string source = move.sources[0].name;
            size_t j = i;
            while (j-- > 0 && !Writes(program[j], source)) {
            }
            // If no writer exists, the search has decremented j past zero to size_t(-1), which
            // must be tested before j is used as an index.
            if (j == size_t(-1) || program[j].op->texture || program[j].mask != move.mask)
                break;
            // Between the two nothing may read the value or touch the destination; after them
            // the value must be dead unless it is the destination itself.
            bool alone = true;
            for (size_t k = j + 1; k < program.size() && alone; ++k) {
                // Folding makes the destination's write happen at j instead of i. A read of it in
                // between would see the new value too soon, and a write in between would replace
                // it.
                if (k == i)
                    continue;
                if (k < i)
                    alone = !Reads(program[k], source) &&
                            !Reads(program[k], move.destination.name) &&
                            !Writes(program[k], move.destination.name);
                else
                    alone = source == move.destination.name || !Reads(program[k], source);
            }
            if (!alone)
                break;
            Instruction& writer = program[j];
            if (ClampFeedsSaturate(writer) && writer.sources[0].temporary &&
                writer.sources[0].swizzle == "xyzw" && !writer.sources[0].negate) {
                // The move reads its source later than the clamp did, so the clamp's input must
                // still hold the same value there.
                bool unchanged = true;
                for (size_t k = j + 1; k < i && unchanged; ++k)
                    unchanged = !Writes(program[k], writer.sources[0].name);
                if (unchanged) {
                    move.sources[0] = writer.sources[0];
                    writer.removed = true;
                    folded = true;
                }
                continue;
            }
            if (writer.saturate)
                break;
            writer.saturate = true;
            // The mask needs no change because both instructions were required to have the same
            // one.
            writer.destination = move.destination;
            move.removed = true;
        }
    }
}

// Operations with a literal that gives back the other operand bit for bit become that operand:
// x * 1, x + -0 and x - 0 (not x + 0, which turns -0 into +0), and a * 1 + c becomes a + c.
// A saturate stays.
void FoldIdentities(std::vector<Instruction>& program) {
    for (Instruction& instruction : program) {
        if (instruction.op == nullptr || instruction.removed || instruction.sources.size() < 2)
            continue;
        const std::string name = instruction.op->name;
        std::vector<Operand>& s = instruction.sources;
        // The literal may be either factor or addend, but for SUB it must be the second source.
        // "MAD T, A, K.y, B" keeps A and B and becomes "ADD T, A, B".
        for (size_t i = 0; i < 2; ++i) {
            const bool identity =
                ((name == "MUL" || name == "MAD") && IsLiteral(s[i], false, 'y')) ||
                (name == "ADD" && IsLiteral(s[i], true, 'x')) ||
                (name == "SUB" && i == 1 && IsLiteral(s[i], false, 'x'));
            if (!identity)
                continue;
            std::vector<Operand> kept{s[1 - i]};
            if (name == "MAD")
                kept.push_back(s[2]);
            instruction.op = FindOpcode(name == "MAD" ? "ADD" : "MOV");
            s = kept;
            break;
        }
    }
}

// Drops what nothing reads and narrows write masks to the components something reads.
bool RemoveDeadCode(std::vector<Instruction>& program) {
    // Walks backwards while `live` collects the components of each temporary that later
    // instructions read. Nothing is live at the end of the program. Instructions that write
    // outputs, and KIL, have no temporary destination and are kept.
    bool changed = false;
    std::map<std::string, unsigned> live;
    for (auto it = program.rbegin(); it != program.rend(); ++it) {
        Instruction& instruction = *it;
        if (instruction.op == nullptr || instruction.removed)
            continue;
        if (instruction.hasDestination && instruction.destination.temporary) {
            unsigned& held = live[instruction.destination.name];
            const unsigned needed = instruction.mask & held;
            if (needed == 0) {
                instruction.removed = true;
                changed = true;
                continue;
            }
            // If only T1.x is live, "MUL T1.xyz, T2, T3" has 7 & 1 = 1 needed and shrinks to T1.x,
            // after which it reads just T2.x and T3.x. Other opcodes keep their mask, as their
            // reads don't depend on it.
            if (needed != instruction.mask && instruction.op->reads == Reads::Componentwise) {
                instruction.mask = needed;
                changed = true;
            }
            // Cleared before the sources are added, so that "ADD T1, T1, A" leaves the T1 it reads
            // live for the instructions above.
            held &= ~instruction.mask;
        }
        const unsigned positions = ReadPositions(instruction);
        for (const Operand& source : instruction.sources) {
            if (!source.temporary)
                continue;
            unsigned& held = live[source.name];
            for (int p = 0; p < 4; ++p)
                if (positions & (1u << p))
                    held |= Bit(source.swizzle[p]);
        }
    }
    return changed;
}

// A colour copied straight from a parameter becomes an addition of HZ, a parameter the host
// holds at zero but cannot fold: llvmpipe's linear path for rectangles (Mesa 22.3) exchanges red
// and blue of such a copy from a shader's second draw on; computed, the colour comes out right.
void AddHostZeroToCopiedColours(std::vector<Instruction>& program,
                                const std::set<std::string>& parameters) {
    // Without a declaration of this parameter in the program, the added operand would name
    // something undefined.
    if (parameters.count(kHostZero) == 0)
        return;
    for (Instruction& move : program) {
        if (move.op == nullptr || move.removed || move.op->name != std::string("MOV") ||
            move.destination.temporary || move.destination.name != "result.color")
            continue;
        const Operand& source = move.sources[0];
        // A PARAM declared with braces is not in `parameters`, so copies of literal constants are
        // left as they are.
        const bool bound = parameters.count(source.name) != 0 ||
                           source.name.rfind("program.", 0) == 0 ||
                           source.name.rfind("state.", 0) == 0;
        if (source.temporary || !bound || source.name == kHostZero)
            continue;
        move.op = FindOpcode("ADD");
        move.sources.push_back(Operand{false, kHostZero, "xxxx", false});
    }
}

} // namespace

// Expects one statement per line and temporaries declared before they are used, since each line is
// parsed with the names seen so far.
std::string OptimiseFragmentProgram(const std::string& text) {
    std::set<std::string> temps;
    std::set<std::string> parameters;
    std::vector<Instruction> program;
    std::stringstream lines(text);
    bool body = false;
    for (std::string line; std::getline(lines, line);) {
        Instruction instruction;
        instruction.line = line;
        const std::string trimmed = Trim(line);
        if (trimmed.rfind("TEMP ", 0) == 0) {
            // Cuts the five characters of "TEMP " and the final semicolon: "TEMP T0, T1;" has 12
            // characters, and the 6 from position 5 are "T0, T1".
            std::stringstream names(trimmed.substr(5, trimmed.size() - 6));
            for (std::string name; std::getline(names, name, ',');)
                temps.insert(Trim(name));
        } else if (trimmed.rfind("PARAM ", 0) == 0) {
            // Kept as written; a parameter bound to GL state is the host's to load.
            const size_t equals = trimmed.find('=');
            if (equals != std::string::npos && trimmed.find('{', equals) == std::string::npos)
                parameters.insert(Trim(trimmed.substr(6, equals - 6)));
        } else if (trimmed.rfind("!!", 0) == 0 || trimmed.rfind("OPTION ", 0) == 0 ||
                   trimmed.rfind("#", 0) == 0 || trimmed == "END" || trimmed.empty()) {
            // kept as written
        } else if (trimmed.back() == ';' && trimmed.find('{') == std::string::npos) {
            body = true;
            if (!ParseInstruction(trimmed.substr(0, trimmed.size() - 1), temps, instruction))
                return text;
        } else {
            // Any other kind of line might declare names or have effects that the passes would not
            // know about, so the program is left alone.
            return text;
        }
        program.push_back(instruction);
    }
    if (!body)
        return text;
    // Each round can expose more: a narrowed mask makes a mixed copy a plain one.
    for (int round = 0; round < 4; ++round) {
        // The order matters: identities and repeated results turn into moves, propagation leaves
        // those moves unread, and RemoveDeadCode deletes them. A round in which nothing is removed
        // or narrowed ends the loop.
        FoldIdentities(program);
        ReuseResults(program);
        PropagateCopies(program);
        FoldSaturates(program);
        bool changed = false;
        while (RemoveDeadCode(program))
            changed = true;
        if (!changed)
            break;
    }
    // Runs after the rounds so that reads by dead instructions no longer block a merge. It can
    // itself produce a move from a parameter to the colour output, so the host zero pass has to
    // follow it.
    WriteResultsDirectly(program);
    AddHostZeroToCopiedColours(program, parameters);
    // A comment heading nothing (all its instructions gone) goes too.
    const Instruction* next = nullptr;
    // Going backwards, `next` is the nearest kept line below. A comment stays only if that line is
    // an instruction, so of two comments in a row the lower one remains.
    for (auto it = program.rbegin(); it != program.rend(); ++it) {
        if (it->removed)
            continue;
        const bool comment = it->op == nullptr && Trim(it->line).rfind("#", 0) == 0;
        const bool heading = next != nullptr && next->op != nullptr;
        if (comment && !heading)
            it->removed = true;
        else
            next = &*it;
    }
    std::string result;
    result.reserve(text.size());
    for (const Instruction& instruction : program) {
        if (instruction.removed)
            continue;
        result += instruction.op != nullptr ? InstructionText(instruction) : instruction.line;
        result += '\n';
    }
    return result;
}

} // namespace nvemu
