/*
 * Works out for which texture results the w component is provably exactly 1 at every vertex.
 * Builder executes the program symbolically, turning each register component into a node of a
 * shared expression pool, and AnalyseTextureQ copies out just the nodes that the texture w
 * components depend on. ResultsWithUnitQ then evaluates that smaller list against concrete inputs
 * in one forward pass, which works because children precede their parents. Both stages combine
 * values through Combine, so folding and later evaluation follow the same rules. Whatever can't be
 * proven becomes unknown, and unknown is never reported as 1.
 */
#include "texture_q.h"

#include <cmath>

namespace nvemu {
namespace vp {

namespace {

// Known: this exact value at every vertex. Finite: varies, but is a finite number (an attribute
// from an array). Unknown: anything, infinities and NaN included.
struct Value {
    enum class Kind : std::uint8_t { Known, Finite, Unknown } kind = Kind::Unknown;
    float value = 0;
};

constexpr Value kUnknownValue{};
constexpr Value kFinite{Value::Kind::Finite, 0};

// Takes a double so that callers can pass exact intermediates: the product of two floats always
// fits one. A result that a float can't hold exactly would depend on rounding, so it becomes
// Unknown.
Value Known(double value) {
    const float f = static_cast<float>(value);
    if (!std::isfinite(value) || static_cast<double>(f) != value)
        return kUnknownValue;
    return {Value::Kind::Known, f};
}

bool IsKnown(const Value& v, float value) {
    return v.kind == Value::Kind::Known && v.value == value;
}

Value Product(const Value& a, const Value& b) {
    if (a.kind == Value::Kind::Unknown || b.kind == Value::Kind::Unknown)
        return kUnknownValue;
    if (a.kind == Value::Kind::Known && b.kind == Value::Kind::Known)
        return Known(static_cast<double>(a.value) * static_cast<double>(b.value));
    // At least one factor is Finite here. If exactly one is Known, the reference picks it; if
    // neither is, it lands on b and the next test rejects the pair.
    const Value& known = a.kind == Value::Kind::Known ? a : b;
    if (known.kind != Value::Kind::Known)
        return kUnknownValue; // two varying factors may overflow
    // Zero times a varying factor is 0 only because Finite excludes infinities and NaN.
    if (known.value == 0)
        return {Value::Kind::Known, 0};
    // Multiplying by 1 or -1 can't overflow. Another factor, such as 2, could push a large finite
    // value to infinity, so it gives Unknown.
    if (known.value == 1 || known.value == -1)
        return kFinite;
    return kUnknownValue;
}

// Exact in any order of addition: every partial sum the host could form is a float.
Value Sum(const Value* terms, int count) {
    float known[4];
    int knownCount = 0, finite = 0;
    for (int i = 0; i < count; ++i) {
        if (terms[i].kind == Value::Kind::Unknown)
            return kUnknownValue;
        if (terms[i].kind == Value::Kind::Finite)
            ++finite;
        else if (terms[i].value != 0)
            known[knownCount++] = terms[i].value;
    }
    // One varying term with nothing but zeros beside it stays finite. A second varying term or a
    // nonzero constant could overflow the addition.
    if (finite > 0)
        return finite == 1 && knownCount == 0 ? kFinite : kUnknownValue;
    // sums[mask] holds the sum of the subset of known[] whose bits are set in mask, so up to four
    // terms need 16 entries. With no nonzero terms the loop is skipped and sums[0] gives 0.
    double sums[16] = {};
    for (unsigned mask = 1; mask < (1u << knownCount); ++mask) {
        // Clearing the lowest set bit gives a smaller mask whose sum is already computed. For mask
        // 6 (binary 110) this is sums[4], and known[1] is added to it.
        const double a = sums[mask & (mask - 1)];
        const double b = known[__builtin_ctz(mask)];
        const double s = a + b;
        // Recovers the rounding error of a + b in double arithmetic, which is zero exactly when s
        // is the true sum. This relies on the compiler not reordering floating-point operations.
        // The sum must also survive conversion to float: 16777216 + 1 is exact in double, but
        // 16777217 is no float, so the result is Unknown.
        const double bPart = s - a;
        const double error = (a - (s - bPart)) + (b - bPart);
        if (error != 0 || static_cast<double>(static_cast<float>(s)) != s)
            return kUnknownValue;
        sums[mask] = s;
    }
    return Known(sums[(1u << knownCount) - 1]);
}

// Every operation but the leaves, from its children's values.
Value Combine(QOp op, const Value* c, int count) {
    // One Unknown child makes the whole result Unknown, even in a product with 0, since 0 times
    // infinity is NaN. Past this loop, every child is Known or Finite.
    for (int i = 0; i < count; ++i)
        if (c[i].kind == Value::Kind::Unknown)
            return kUnknownValue;
    // Looks at the first two children only, which is enough for the unary and binary cases that
    // use it. Sum and Product classify their own operands.
    const bool known = count > 0 && c[0].kind == Value::Kind::Known &&
                       (count < 2 || c[1].kind == Value::Kind::Known);
    switch (op) {
    case QOp::Negate:
        return known ? Value{Value::Kind::Known, -c[0].value} : c[0];
    case QOp::Absolute:
        return known ? Value{Value::Kind::Known, std::fabs(c[0].value)} : c[0];
    case QOp::Product:
        return Product(c[0], c[1]);
    case QOp::Sum:
        return Sum(c, count);
    case QOp::Reciprocal:
        // 1 is the one input accepted, because RCP, RSQ and RCC all share this operation and all
        // map 1 to 1.
        return IsKnown(c[0], 1) ? c[0] : kUnknownValue;
    case QOp::Minimum:
        return known ? Value{Value::Kind::Known, std::fmin(c[0].value, c[1].value)} : kFinite;
    case QOp::Maximum:
        return known ? Value{Value::Kind::Known, std::fmax(c[0].value, c[1].value)} : kFinite;
    case QOp::Less:
        // A comparison of varying operands still yields 0 or 1, hence Finite rather than Unknown.
        return known ? Value{Value::Kind::Known, c[0].value < c[1].value ? 1.0f : 0.0f} : kFinite;
    case QOp::GreaterEqual:
        return known ? Value{Value::Kind::Known, c[0].value >= c[1].value ? 1.0f : 0.0f} : kFinite;
    default:
        return kUnknownValue;
    }
}

Value Leaf(const QNode& node, const QInputs& inputs) {
    switch (node.op) {
    case QOp::Constant:
        return Known(node.value);
    case QOp::Attribute:
        // attributeKnown holds one bit per component; a clear bit means that the component varies
        // from vertex to vertex.
        if (inputs.attributeKnown[node.index] & (1u << node.component))
            return Known(inputs.attribute[node.index][node.component]);
        return kFinite;
    case QOp::Parameter:
        return inputs.parameters != nullptr ? Known(inputs.parameters[node.index][node.component])
                                            : kUnknownValue;
    default:
        return kUnknownValue;
    }
}

bool IsLeaf(QOp op) {
    return op == QOp::Constant || op == QOp::Attribute || op == QOp::Parameter;
}

// Marks an expression that can't be followed and, in the attribute and parameter tables, a leaf
// not yet made. It is reserved, so no pool index may reach it.
constexpr std::uint16_t kUnknownNode = 0xFFFF;

// Builds the expression of every register component instruction by instruction.
class Builder {
  public:
    // Sets the register contents assumed before the first instruction: temporaries are 0 and
    // results are (0, 0, 0, 1). A texture result the program doesn't write therefore keeps a
    // constant w of 1 and counts as unit.
    explicit Builder(const Program& program) : program_(program) {
        const std::uint16_t zero = Constant(0), one = Constant(1);
        for (auto& r : temporaries_)
            for (auto& c : r)
                c = zero;
        for (auto& r : results_)
            r[0] = r[1] = r[2] = zero, r[3] = one;
        for (auto& r : attributes_)
            for (auto& c : r)
                c = kUnknownNode;
        for (auto& r : parameters_)
            for (auto& c : r)
                c = kUnknownNode;
    }

    void Run() {
        for (const Instruction& instruction : program_.instructions)
            Execute(instruction);
    }

    std::uint16_t Result(int r, int component) const { return results_[r][component]; }
    const std::vector<QNode>& Pool() const { return pool_; }

  private:
    // Indices must stay below kUnknownNode. The costliest component, a DP4 with both sources
    // negated, adds 8 negations, 4 products and a sum; 128 instructions of 4 components make 128 *
    // 4 * 13 = 6656 nodes, plus the leaves and constants.
    std::uint16_t Add(const QNode& node) {
        pool_.push_back(node);
        return static_cast<std::uint16_t>(pool_.size() - 1);
    }

    std::uint16_t Constant(float value) {
        QNode node;
        node.value = value;
        return Add(node);
    }

    // Adds an operation node, or folds it at once when all children are constants. An unknown
    // child, or a fold that isn't Known, gives kUnknownNode, so unknowns spread without using pool
    // entries. At most four children fit.
    std::uint16_t Make(QOp op, std::initializer_list<std::uint16_t> children) {
        QNode node;
        node.op = op;
        bool constant = true;
        Value values[4];
        for (std::uint16_t child : children) {
            if (child == kUnknownNode)
                return kUnknownNode;
            constant = constant && pool_[child].op == QOp::Constant;
            values[node.count] = {Value::Kind::Known, pool_[child].value};
            node.child[node.count++] = child;
        }
        if (constant) {
            const Value folded = Combine(op, values, node.count);
            return folded.kind == Value::Kind::Known ? Constant(folded.value) : kUnknownNode;
        }
        return Add(node);
    }

    // The one leaf node of a register component, made at its first read.
    std::uint16_t Leaf(std::uint16_t& slot, QOp op, int index, int component) {
        if (slot == kUnknownNode) {
            QNode leaf;
            leaf.op = op;
            leaf.index = static_cast<std::uint8_t>(index);
            leaf.component = static_cast<std::uint8_t>(component);
            slot = Add(leaf);
        }
        return slot;
    }

    // Relative parameter reads fall through to kUnknownNode because the address register isn't
    // tracked. Negation of an unknown stays unknown through Make.
    std::uint16_t Read(const Source& source, int position) {
        const int c = source.swizzle[position];
        std::uint16_t node = kUnknownNode;
        if (source.file == File::Attribute)
            node = Leaf(attributes_[source.index][c], QOp::Attribute, source.index, c);
        else if (source.file == File::Parameter && !source.relative && source.index < kParameters)
            node = Leaf(parameters_[source.index][c], QOp::Parameter, source.index, c);
        else if (source.file == File::Temporary)
            node = temporaries_[source.index][c];
        return source.negate ? Make(QOp::Negate, {node}) : node;
    }

    std::uint16_t Dot(const Instruction& in, int components, bool homogeneous) {
        std::uint16_t terms[4];
        for (int i = 0; i < components; ++i)
            terms[i] = Make(QOp::Product, {Read(in.source[0], i), Read(in.source[1], i)});
        // The homogeneous form treats the first source's fourth component as 1, so the second
        // source's is added without a product.
        if (homogeneous)
            terms[3] = Read(in.source[1], 3);
        return components == 3 && !homogeneous
                   ? Make(QOp::Sum, {terms[0], terms[1], terms[2]})
                   : Make(QOp::Sum, {terms[0], terms[1], terms[2], terms[3]});
    }

    std::uint16_t Component(const Instruction& in, int p) {
        auto s = [&](int source) { return Read(in.source[source], p); };
        switch (in.opcode) {
        case Opcode::MOV:
            return s(0);
        case Opcode::MUL:
            return Make(QOp::Product, {s(0), s(1)});
        case Opcode::ADD:
            return Make(QOp::Sum, {s(0), s(1)});
        case Opcode::SUB:
            return Make(QOp::Sum, {s(0), Make(QOp::Negate, {s(1)})});
        case Opcode::MAD:
            return Make(QOp::Sum, {Make(QOp::Product, {s(0), s(1)}), s(2)});
        case Opcode::ABS:
            return Make(QOp::Absolute, {s(0)});
        case Opcode::MIN:
            return Make(QOp::Minimum, {s(0), s(1)});
        case Opcode::MAX:
            return Make(QOp::Maximum, {s(0), s(1)});
        case Opcode::SLT:
            return Make(QOp::Less, {s(0), s(1)});
        case Opcode::SGE:
            return Make(QOp::GreaterEqual, {s(0), s(1)});
        case Opcode::DP3:
            return Dot(in, 3, false);
        case Opcode::DP4:
            return Dot(in, 4, false);
        case Opcode::DPH:
            return Dot(in, 3, true);
        case Opcode::RCP:
        case Opcode::RSQ:
        case Opcode::RCC:
            // Scalar operations read position 0 of the swizzle whatever p is, so every written
            // component gets the same expression.
            return Make(QOp::Reciprocal, {Read(in.source[0], 0)});
        case Opcode::EXP:
        case Opcode::LOG:
            // Only the components that are constant by definition are kept; the others would need
            // approximated functions.
            return p == 3 ? Constant(1) : kUnknownNode;
        case Opcode::LIT:
            return p == 0 || p == 3 ? Constant(1) : kUnknownNode;
        case Opcode::DST:
            return p == 0   ? Constant(1)
                   : p == 1 ? Make(QOp::Product, {s(0), s(1)})
                   : p == 2 ? s(0)
                            : s(1);
        default:
            return kUnknownNode;
        }
    }

    void Execute(const Instruction& in) {
        const Destination& d = in.destination;
        std::uint16_t(*target)[4] = d.file == File::Temporary ? temporaries_
                                    : d.file == File::Result  ? results_
                                                              : nullptr;
        if (target == nullptr || in.opcode == Opcode::ARL)
            return;
        // All components are computed before any is stored, since the destination may also be a
        // source. With MOV R0, R0.yxzw, storing x first would make y read the new x instead of the
        // old one.
        std::uint16_t values[4];
        for (int p = 0; p < 4; ++p)
            values[p] = (d.mask & (1u << p)) ? Component(in, p) : kUnknownNode;
        for (int p = 0; p < 4; ++p)
            if (d.mask & (1u << p))
                target[d.index][p] = values[p];
    }

    const Program& program_;
    std::vector<QNode> pool_;
    std::uint16_t temporaries_[kTemporaries][4];
    std::uint16_t results_[kResultCount][4];
    std::uint16_t attributes_[kAttributes][4];
    std::uint16_t parameters_[kParameters][4];
};

// Copies the nodes `node` depends on into `out` in dependency order, with the attributes each
// reads; the new index, or -1 when `out` would grow past its limit.
int Copy(const std::vector<QNode>& pool, std::uint16_t node, std::vector<int>& moved, TextureQ& out,
         std::vector<std::uint16_t>& attributes) {
    // A node already copied is reused, so expressions shared between texture results take up space
    // once.
    if (moved[node] >= 0)
        return moved[node];
    QNode copy = pool[node];
    std::uint16_t read = 0;
    for (int i = 0; i < copy.count; ++i) {
        const int child = Copy(pool, copy.child[i], moved, out, attributes);
        if (child < 0)
            return -1;
        copy.child[i] = static_cast<std::uint16_t>(child);
        read = static_cast<std::uint16_t>(read | attributes[child]);
    }
    if (copy.op == QOp::Attribute)
        read = static_cast<std::uint16_t>(read | (1u << copy.index));
    // Checked after the children are copied, so a failure can leave some of them in `out` and
    // `moved`. The caller must roll those back.
    if (static_cast<int>(out.nodes.size()) >= TextureQ::kMaxNodes)
        return -1;
    out.nodes.push_back(copy);
    // Kept parallel to out.nodes: entry i is the mask of attributes that node i reads, directly or
    // through its children.
    attributes.push_back(read);
    moved[node] = static_cast<int>(out.nodes.size() - 1);
    return moved[node];
}

} // namespace

TextureQ AnalyseTextureQ(const Program& program) {
    TextureQ q;
    if (program.kind != Kind::Vertex)
        return q;
    Builder builder(program);
    builder.Run();
    const std::vector<QNode>& pool = builder.Pool();
    std::vector<int> moved(pool.size(), -1);
    std::vector<std::uint16_t> attributes;
    for (int n = 0; n < kTextureResults; ++n) {
        const std::uint16_t node = builder.Result(kTex0 + n, 3);
        if (node == kUnknownNode)
            continue;
        const std::size_t before = q.nodes.size();
        const int root = Copy(pool, node, moved, q, attributes);
        if (root < 0) {
            // Too large to be worth evaluating at every draw: forget this result's nodes.
            q.nodes.resize(before);
            attributes.resize(before);
            // Entries at or above `before` point to the nodes just dropped. Lower ones belong to
            // earlier results and stay valid, so a later, smaller expression can still reuse them
            // and fit.
            for (int& m : moved)
                if (m >= static_cast<int>(before))
                    m = -1;
            continue;
        }
        q.root[n] = root;
        q.attributesRead[n] = attributes[static_cast<std::size_t>(root)];
    }
    return q;
}

// Returns the subset of `results` whose w is proven to be 1; a clear bit means not proven, not
// that it differs. For a DP4 of an attribute with known w 1 and the parameter row (0, 0, 0, 1),
// the varying x, y and z products are 0, the last is 1, and the sum is 1, so the bit is set.
std::uint8_t ResultsWithUnitQ(const TextureQ& q, const QInputs& inputs, std::uint8_t results) {
    Value values[TextureQ::kMaxNodes];
    int last = -1;
    // Children have lower indices than their parents, so evaluation can stop at the highest root
    // requested. With no usable root, last stays -1 and the result is 0.
    for (int n = 0; n < kTextureResults; ++n)
        if ((results & (1u << n)) && q.root[n] > last)
            last = q.root[n];
    for (int i = 0; i <= last; ++i) {
        const QNode& node = q.nodes[i];
        if (IsLeaf(node.op)) {
            values[i] = Leaf(node, inputs);
            continue;
        }
        Value children[4];
        for (int k = 0; k < node.count; ++k)
            children[k] = values[node.child[k]];
        values[i] = Combine(node.op, children, node.count);
    }
    std::uint8_t unit = 0;
    for (int n = 0; n < kTextureResults; ++n)
        if ((results & (1u << n)) && q.root[n] >= 0 && IsKnown(values[q.root[n]], 1))
            unit = static_cast<std::uint8_t>(unit | (1u << n));
    return unit;
}

} // namespace vp
} // namespace nvemu
