/*
 * Turns program text into a Program in one left-to-right pass, checking the rules as it reads.
 * ParseProgram takes the header and options, then loops over instructions, each split into a
 * destination and its sources; tokens are cut from the text on demand, with one token of
 * lookahead. Every accepted instruction is also summed up in the program's usage masks, which the
 * closing checks rely on. Parse functions report an error by recording its position and reason and
 * returning false or 0, and their callers pass that straight up, so the first error is the one
 * reported.
 */
#include "opcodes.h"
#include "program.h"

#include <cstring>
#include <string>
#include <utility>

namespace nvemu {
namespace vp {

namespace {

enum class TokenType { End, Word, Number, Punct, Header, Bad };

// A piece of the source text. It points into the caller's buffer and owns nothing, so it is valid
// only as long as that text is.
struct Token {
    TokenType type = TokenType::End;
    std::size_t position = 0;
    std::size_t length = 0;
    const unsigned char* text = nullptr;
    long number = 0;

    // Compares the whole token, case included: "R1" does not match "R10", and "end" is not "END".
    bool Is(const char* word) const {
        std::size_t n = std::strlen(word);
        return (type == TokenType::Word || type == TokenType::Header) && length == n &&
               std::memcmp(text, word, n) == 0;
    }
    bool IsPunct(char c) const { return type == TokenType::Punct && text[0] == c; }
};

bool IsAlpha(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool IsDigit(unsigned char c) {
    return c >= '0' && c <= '9';
}

struct Failure {
    std::size_t position;
};

// Holds the read position and the first error for a single text. Run is meant to be called once
// per object, since the position is not rewound.
class Parser {
  public:
    Parser(const unsigned char* text, std::size_t length, Kind kind)
        : text_(text), length_(length), kind_(kind) {}

    ParseResult Run() {
        ParseResult result;
        result.program.kind = kind_;
        if (!ParseProgram(result.program)) {
            result.ok = false;
            result.errorPosition = static_cast<int>(errorPosition_);
            result.errorReason = errorReason_;
            // Drops whatever was parsed before the error, so a failed result never carries half a
            // program; only the kind is kept.
            result.program = Program{};
            result.program.kind = kind_;
            return result;
        }
        result.ok = true;
        result.errorPosition = -1;
        return result;
    }

  private:
    // Returns false so that callers can write "return Fail(...)". A caller that gets a failure
    // back must not call Fail again, or the more exact position would be overwritten.
    bool Fail(std::size_t position, std::string reason) {
        errorPosition_ = position;
        errorReason_ = std::move(reason);
        return false;
    }

    void SkipSpace() {
        while (pos_ < length_) {
            unsigned char c = text_[pos_];
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
                ++pos_;
            } else if (c == '#') {
                // A comment runs up to the line end, which the outer loop then skips as white
                // space.
                while (pos_ < length_ && text_[pos_] != '\n' && text_[pos_] != '\r')
                    ++pos_;
            } else {
                break;
            }
        }
    }

    // Cuts the next token after white space and comments. Signs and dots are tokens of their own,
    // so "-1" is two tokens and "R0.x" is three.
    Token Next() {
        SkipSpace();
        Token token;
        token.position = pos_;
        token.text = text_ + pos_;
        if (pos_ >= length_) {
            token.type = TokenType::End;
            return token;
        }
        unsigned char c = text_[pos_];
        if (IsAlpha(c)) {
            std::size_t start = pos_;
            // Option names hold underscores; version 1.0 has no word that does.
            while (pos_ < length_ && (IsAlpha(text_[pos_]) || IsDigit(text_[pos_]) ||
                                      (version11_ && text_[pos_] == '_')))
                ++pos_;
            token.type = TokenType::Word;
            token.length = pos_ - start;
        } else if (IsDigit(c)) {
            std::size_t start = pos_;
            long value = 0;
            while (pos_ < length_ && IsDigit(text_[pos_])) {
                // Stops adding digits once the value reaches 100000. Long digit strings therefore
                // cannot overflow, and the value stays far too large to pass the range checks on
                // registers and offsets.
                if (value < 100000)
                    value = value * 10 + (text_[pos_] - '0');
                ++pos_;
            }
            token.type = TokenType::Number;
            token.length = pos_ - start;
            token.number = value;
        } else if (std::strchr("[],;.+-", c) != nullptr && c != 0) {
            // The zero byte is excluded in the condition because strchr also finds a string's
            // terminator.
            token.type = TokenType::Punct;
            token.length = 1;
            ++pos_;
        } else {
            // The position is not moved past an unknown character. No rule accepts this type, so
            // parsing ends here with an error instead of looping.
            token.type = TokenType::Bad;
            token.length = 1;
        }
        return token;
    }

    // Reads a token and puts the position back, so the following Next returns the same one.
    Token Peek() {
        std::size_t saved = pos_;
        Token token = Next();
        pos_ = saved;
        return token;
    }

    bool ExpectPunct(char c) {
        Token token = Next();
        if (!token.IsPunct(c))
            return Fail(token.position, std::string("expected '") + c + "'");
        return true;
    }

    bool HasHeader(const char* header) const {
        std::size_t n = std::strlen(header);
        // The length is compared first, as the text need not be zero-terminated.
        return length_ >= n && std::memcmp(text_, header, n) == 0;
    }

    bool ParseProgram(Program& program) {
        const char* header = kind_ == Kind::Vertex ? "!!VP1.0" : "!!VSP1.0";
        // Only vertex programs have a second header. It must be recognised before any token is
        // read, since it changes how words, signs, options and instruction names are treated.
        if (kind_ == Kind::Vertex && HasHeader("!!VP1.1")) {
            header = "!!VP1.1";
            version11_ = program.version11 = true;
        }
        if (!HasHeader(header))
            return Fail(0, std::string("does not begin with ") + header);
        pos_ = std::strlen(header);
        // The header must stand alone as a token ("!!VP1.0x" is not a header).
        if (pos_ < length_ && (IsAlpha(text_[pos_]) || IsDigit(text_[pos_])))
            return Fail(pos_, "header runs into the next word");
        if (version11_ && !ParseOptions(program))
            return false;
        // Known only after the options, because position invariance has an instruction limit of
        // its own.
        int limit =
            program.positionInvariant ? kMaxPositionInvariantInstructions : kMaxInstructions;

        int count = 0;
        for (;;) {
            Token token = Next();
            if (token.Is("END")) {
                if (count == 0)
                    return Fail(token.position, "no instructions");
                // White space and comments may follow END, but no further token.
                Token rest = Next();
                if (rest.type != TokenType::End)
                    return Fail(rest.position, "text after END");
                break;
            }
            if (token.type == TokenType::End)
                return Fail(token.position, "no END");
            // END was tested first, so a program of exactly `limit` instructions passes and only
            // the next one fails.
            if (count == limit)
                return Fail(token.position, "too many instructions");
            Instruction instruction;
            if (!ParseInstruction(token, instruction))
                return false;
            if (!ExpectPunct(';'))
                return false;
            // Done only once the semicolon is seen, so the masks describe complete instructions.
            Record(program, instruction);
            program.instructions.push_back(instruction);
            ++count;
        }
        // Writing any one component of o[HPOS] is enough. The lack shows only at the end of the
        // program, so the error is placed at the end of the text.
        if (kind_ == Kind::Vertex && !program.positionInvariant &&
            (program.resultsWritten & (1u << kHpos)) == 0)
            return Fail(length_, "o[HPOS] is never written");
        // The two words together hold one bit per parameter. A state program's only lasting effect
        // is on parameters, so one that writes none is refused.
        if (kind_ == Kind::State && program.parametersWritten[0] == 0 &&
            program.parametersWritten[1] == 0)
            return Fail(length_, "no program parameter is written");
        return true;
    }

    bool ParseOptions(Program& program) {
        // Repeating the option is accepted and changes nothing.
        while (Peek().Is("OPTION")) {
            Next();
            Token name = Next();
            if (!name.Is("NV_position_invariant"))
                return Fail(name.position, "unknown option");
            if (!ExpectPunct(';'))
                return false;
            program.positionInvariant = true;
        }
        // Copied to the parser because the register checks for destinations and relative
        // addressing have no access to the program.
        positionInvariant_ = program.positionInvariant;
        return true;
    }

    // Adds one instruction's registers to the program's masks. Temporaries count whether read or
    // written, while results and parameters are noted when written.
    static void Record(Program& program, const Instruction& instruction) {
        const Destination& d = instruction.destination;
        if (d.file == File::Result) {
            program.resultsWritten |= 1u << d.index;
            program.resultMasks[d.index] |= d.mask;
        } else if (d.file == File::Temporary) {
            program.temporariesUsed |= 1u << d.index;
        } else if (d.file == File::Parameter) {
            // One bit per parameter over 64-bit words: c[70] sets bit 6 of word 1.
            program.parametersWritten[d.index / 64] |= 1ull << (d.index % 64);
        }
        for (int i = 0; i < instruction.sourceCount; ++i) {
            const Source& s = instruction.source[i];
            if (s.file == File::Temporary)
                program.temporariesUsed |= 1u << s.index;
            if (s.file == File::Attribute)
                program.attributesRead |= 1u << s.index;
            if (s.relative)
                program.relativeAddressing = true;
        }
    }

    bool ParseInstruction(const Token& op, Instruction& instruction) {
        // An instruction the header does not offer is treated as unknown: SUB parses after
        // "!!VP1.1" but not after "!!VP1.0" or in a state program.
        std::uint8_t version = version11_             ? kVersion11
                               : kind_ == Kind::State ? kStateProgram
                                                      : kVersion10;
        const OpcodeInfo* name = nullptr;
        for (const OpcodeInfo& candidate : kOpcodes)
            if ((candidate.versions & version) && op.Is(candidate.name))
                name = &candidate;
        if (name == nullptr)
            return Fail(op.position, "unknown instruction");
        instruction.opcode = name->opcode;

        if (name->form == Form::Address) {
            if (!ParseAddressRegister())
                return false;
            instruction.destination.file = File::Address;
            // Bit 0 stands for x, the address register's only component.
            instruction.destination.mask = 1;
            if (!ExpectPunct(','))
                return false;
            instruction.sourceCount = 1;
            // The source is scalar, so it must name exactly one component, as in "ARL A0.x,
            // c[0].y".
            return ParseSource(instruction, 0, true);
        }
        if (!ParseDestination(instruction.destination))
            return false;
        int sources = SourceCount(name->form);
        instruction.sourceCount = static_cast<std::uint8_t>(sources);
        for (int i = 0; i < sources; ++i) {
            if (!ExpectPunct(','))
                return false;
            if (!ParseSource(instruction, i, name->scalar))
                return false;
        }
        return true;
    }

    bool ParseAddressRegister() {
        Token a0 = Next();
        if (!a0.Is("A0"))
            return Fail(a0.position, "expected A0");
        if (!ExpectPunct('.'))
            return false;
        Token x = Next();
        if (!x.Is("x"))
            return Fail(x.position, "the address register has only x");
        return true;
    }

    // Reads the component letters after a '.', which may be spread over several tokens
    // separated by white space. Returns the count, 0 on error (position recorded).
    int ParseComponents(std::uint8_t* components, int maximum) {
        int count = 0;
        // Checked before the loop so that a missing component is an error; inside the loop a token
        // that is no word merely ends the list.
        Token first = Peek();
        if (first.type != TokenType::Word) {
            Fail(first.position, "expected components");
            return 0;
        }
        for (;;) {
            Token token = Peek();
            if (token.type != TokenType::Word)
                break;
            // Stores each letter as 0 to 3 for x to w. A word is checked letter by letter, so the
            // error position is the offending letter and not the start of the word.
            for (std::size_t i = 0; i < token.length; ++i) {
                const char* letters = "xyzw";
                const char* found = std::strchr(letters, token.text[i]);
                if (found == nullptr || token.text[i] == 0 || count == maximum) {
                    Fail(token.position + i,
                         count == maximum ? "too many components" : "components are x, y, z and w");
                    return 0;
                }
                components[count++] = static_cast<std::uint8_t>(found - letters);
            }
            Next();
        }
        return count;
    }

    bool ParseDestination(Destination& destination) {
        Token token = Next();
        if (token.type != TokenType::Word)
            return Fail(token.position, "expected a destination register");
        if (token.Is("o")) {
            if (kind_ == Kind::State)
                return Fail(token.position, "a state program writes no results");
            if (!ExpectPunct('['))
                return false;
            Token name = Next();
            static const char* const kResults[kResultCount] = {
                "HPOS", "COL0", "COL1", "BFC0", "BFC1", "FOGC", "PSIZ", "TEX0",
                "TEX1", "TEX2", "TEX3", "TEX4", "TEX5", "TEX6", "TEX7"};
            // The list follows the numbering of the result registers, so the position of a name in
            // it is its index.
            const int index = IndexOf(name, kResults);
            if (index < 0)
                return Fail(name.position, "unknown result register");
            // Such a program leaves the position to be computed elsewhere, which is also why the
            // closing check does not ask it to write o[HPOS].
            if (positionInvariant_ && index == kHpos)
                return Fail(name.position, "a position-invariant program cannot write o[HPOS]");
            if (!ExpectPunct(']'))
                return false;
            Place(destination, File::Result, index);
        } else if (token.Is("c")) {
            if (kind_ == Kind::Vertex)
                return Fail(token.position, "a vertex program writes no parameters");
            if (!ExpectPunct('['))
                return false;
            Token number = Next();
            if (!ParameterNumber(number) || !ExpectPunct(']'))
                return false;
            Place(destination, File::Parameter, static_cast<int>(number.number));
        } else if (!ParseTemporary(token, destination, "unknown destination register")) {
            return false;
        }
        // Without a suffix all four components are written.
        destination.mask = 0xF;
        if (Peek().IsPunct('.')) {
            std::size_t at;
            std::uint8_t components[4];
            int count = ParseSuffix(components, &at);
            if (count == 0)
                return false;
            std::uint8_t mask = 0;
            int last = -1;
            for (int i = 0; i < count; ++i) {
                // Requires strictly rising components, which rules out both repeats and disorder:
                // ".xzw" gives mask 0xD, while ".zx" and ".xx" fail.
                if (components[i] <= last)
                    return Fail(at, "mask components out of order or repeated");
                last = components[i];
                mask |= static_cast<std::uint8_t>(1u << components[i]);
            }
            destination.mask = mask;
        }
        return true;
    }

    // Where the token's word stands in `names`, -1 where it is none of them.
    template <std::size_t N> static int IndexOf(const Token& token, const char* const (&names)[N]) {
        for (std::size_t i = 0; i < N; ++i)
            if (token.Is(names[i]))
                return static_cast<int>(i);
        return -1;
    }

    // Shared by sources and destinations. The index is narrowed to a byte, so callers check its
    // range first.
    template <typename Register> static void Place(Register& reg, File file, int index) {
        reg.file = file;
        reg.index = static_cast<std::uint8_t>(index);
    }

    // R0 to R11, the register a name that is no other register's must be.
    template <typename Register>
    bool ParseTemporary(const Token& token, Register& reg, const char* unknown) {
        static const char* const kTemps[kTemporaries] = {"R0", "R1", "R2", "R3", "R4",  "R5",
                                                         "R6", "R7", "R8", "R9", "R10", "R11"};
        const int index = IndexOf(token, kTemps);
        // Reached when no other kind of register matched, so the caller supplies the message for
        // its own context.
        if (index < 0)
            return Fail(token.position, unknown);
        Place(reg, File::Temporary, index);
        return true;
    }

    // The lexer never yields a negative number, as a minus is a separate token, so only the upper
    // bound needs a test.
    bool ParameterNumber(const Token& number) {
        if (number.type != TokenType::Number || number.number >= kParameters)
            return Fail(number.position, "expected a parameter number below 96");
        return true;
    }

    // The components after the '.' that comes next: their count, 0 on error; `at` is where they
    // begin.
    int ParseSuffix(std::uint8_t (&components)[4], std::size_t* at) {
        // Consumes the '.', which the caller has already seen with Peek.
        Next();
        *at = Peek().position;
        return ParseComponents(components, 4);
    }

    bool ParseSource(Instruction& instruction, int slot, bool scalar) {
        Source& source = instruction.source[slot];
        Token token = Next();
        // Remembers where the operand begins, its sign included, for the errors about a second
        // register further down.
        std::size_t start = token.position;
        if (token.IsPunct('-')) {
            source.negate = true;
            token = Next();
        } else if (version11_ && token.IsPunct('+')) {
            token = Next();
        }
        if (token.type != TokenType::Word)
            return Fail(token.position, "expected a source register");
        if (token.Is("v")) {
            if (!ExpectPunct('['))
                return false;
            Token number = Next();
            // Stays -1 for a number out of range and for an unknown name, so one test below covers
            // both.
            int index = -1;
            if (number.type == TokenType::Number) {
                if (number.number < kAttributes)
                    index = static_cast<int>(number.number);
            } else {
                struct Alias {
                    const char* name;
                    int index;
                };
                // Names for the numbered attributes: v[TEX0] and v[8] are the same register.
                // Attributes 6 and 7 have no name and can be reached only by number.
                static const Alias kAliases[] = {
                    {"OPOS", 0},  {"WGHT", 1},  {"NRML", 2},  {"COL0", 3},  {"COL1", 4},
                    {"FOGC", 5},  {"TEX0", 8},  {"TEX1", 9},  {"TEX2", 10}, {"TEX3", 11},
                    {"TEX4", 12}, {"TEX5", 13}, {"TEX6", 14}, {"TEX7", 15}};
                for (const Alias& alias : kAliases)
                    if (number.Is(alias.name))
                        index = alias.index;
            }
            if (index < 0)
                return Fail(number.position, "unknown attribute register");
            // The number itself is required: v[OPOS] also means attribute 0 but is refused here.
            if (kind_ == Kind::State && (number.type != TokenType::Number || index != 0))
                return Fail(number.position, "a state program reads only v[0]");
            if (!ExpectPunct(']'))
                return false;
            Place(source, File::Attribute, index);
        } else if (token.Is("c")) {
            if (!ExpectPunct('['))
                return false;
            // A number selects a parameter directly; anything else must be the address register
            // with an optional offset.
            Token inner = Peek();
            if (inner.type == TokenType::Number) {
                Next();
                if (!ParameterNumber(inner))
                    return false;
                source.index = static_cast<std::uint8_t>(inner.number);
            } else {
                // Position-invariant programs have no relative addressing at all.
                if (positionInvariant_)
                    return Fail(inner.position,
                                "a position-invariant program has no relative addressing");
                if (!ParseAddressRegister())
                    return false;
                source.relative = true;
                Token sign = Peek();
                if (sign.IsPunct('+') || sign.IsPunct('-')) {
                    Next();
                    Token number = Next();
                    // The sign is a token of its own, so the magnitude is checked against a limit
                    // for each direction: "+ 63" and "- 64" are the extremes.
                    long limit = sign.IsPunct('+') ? kMaxRelativeOffset : -kMinRelativeOffset;
                    if (number.type != TokenType::Number || number.number > limit)
                        return Fail(number.position, "offset outside -64 to 63");
                    source.offset = static_cast<std::int8_t>(sign.IsPunct('+') ? number.number
                                                                               : -number.number);
                }
            }
            if (!ExpectPunct(']'))
                return false;
            source.file = File::Parameter;
        } else if (!ParseTemporary(token, source, "unknown source register")) {
            return false;
        }

        // A scalar operand must name one component, which is copied to all four swizzle places so
        // that the interpreter finds it in the first. Other operands may leave the suffix out.
        if (scalar) {
            if (!ExpectPunct('.'))
                return false;
            std::uint8_t component;
            if (ParseComponents(&component, 1) == 0)
                return false;
            for (std::uint8_t& s : source.swizzle)
                s = component;
        } else if (Peek().IsPunct('.')) {
            std::size_t at;
            std::uint8_t components[4];
            int count = ParseSuffix(components, &at);
            if (count == 0)
                return false;
            // A single letter is spread over all four places: ".y" means ".yyyy". Two or three
            // letters are refused.
            if (count == 1) {
                for (std::uint8_t& s : source.swizzle)
                    s = components[0];
            } else if (count == 4) {
                std::memcpy(source.swizzle, components, 4);
            } else {
                return Fail(at, "a swizzle has one or four components");
            }
        }

        // At most one distinct program parameter and one distinct attribute per instruction.
        for (int i = 0; i < slot; ++i) {
            // Compares with the operands already parsed. The same register may appear again with
            // another swizzle or sign: "MUL R0, c[1].x, -c[1].y" passes, but c[1] with c[2] fails.
            const Source& other = instruction.source[i];
            if (other.file != source.file)
                continue;
            // Relative reads count as the same parameter only with equal offsets: c[A0.x + 1]
            // twice is allowed, c[A0.x + 1] with c[A0.x + 2] is not.
            if (source.file == File::Parameter &&
                (other.relative != source.relative || other.index != source.index ||
                 other.offset != source.offset))
                return Fail(start, "reads a second program parameter");
            if (source.file == File::Attribute && other.index != source.index)
                return Fail(start, "reads a second attribute");
        }
        return true;
    }

    // Borrowed from the caller and not necessarily zero-terminated; reads are bounded by length_.
    const unsigned char* text_;
    std::size_t length_;
    Kind kind_;
    std::size_t pos_ = 0;
    std::size_t errorPosition_ = 0;
    std::string errorReason_;
    // Set from the header, before the first token is read. It admits underscores in words, a
    // leading plus and the newer instructions.
    bool version11_ = false;
    bool positionInvariant_ = false;
};

} // namespace

ParseResult Parse(const unsigned char* text, std::size_t length, Kind kind) {
    if (text == nullptr)
        length = 0;
    // Stands in for a null text, so the parser never does arithmetic on a null pointer. With
    // length 0 such a call fails at position 0 for lack of a header.
    static const unsigned char kEmpty[1] = {0};
    Parser parser(text ? text : kEmpty, length, kind);
    return parser.Run();
}

} // namespace vp
} // namespace nvemu
