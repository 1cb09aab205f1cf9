/*
 * Encodes small ONNX models as protobuf bytes in memory. Message appends encoded fields to a
 * string, and the helpers for tensors, values and nodes nest such messages inside one another.
 * Graph collects them, and model() wraps the result with the format and operator set versions.
 * Nodes are linked only by the names of their inputs and outputs, so a name must be spelled alike
 * wherever it is used, and a node must be added after those that produce its inputs.
 */
#include "onnx_model.hpp"

#include <cstring>

namespace tarnwick::testing::onnx {

namespace {

constexpr int float_type = 1;
constexpr int int32_type = 6;
constexpr int int64_type = 7;

// Protocol buffer fields: a varint key (field << 3 | wire type), then the value.
struct Message {
    std::string bytes;

    // Writes seven bits per byte, lowest first, with the high bit set while more follow: 300
    // becomes AC 02. Zero still takes one byte.
    void varint(std::uint64_t v) {
        while (v >= 0x80) {
            bytes += static_cast<char>((v & 0x7F) | 0x80);
            v >>= 7;
        }
        bytes += static_cast<char>(v);
    }
    // Wire type 0, so the key is just the shifted field number: field 20 gives 160, which itself
    // takes two bytes, A0 01. A negative value is written as its 64-bit pattern in ten bytes.
    Message& integer(int field, std::int64_t v) {
        varint(static_cast<std::uint64_t>(field) << 3);
        varint(static_cast<std::uint64_t>(v));
        return *this;
    }
    // Wire type 2 carries its length in front, so v may hold zero bytes. Raw tensor data and
    // nested messages go through here too.
    Message& text(int field, const std::string& v) {
        varint(static_cast<std::uint64_t>(field) << 3 | 2);
        varint(v.size());
        bytes += v;
        return *this;
    }
    // Copies the bytes of m as they are now, so a nested message must be complete before it is
    // added.
    Message& sub(int field, const Message& m) { return text(field, m.bytes); }
};

// is_list chooses which value node() writes, i or ints; the other is ignored.
struct Attribute {
    std::string name;
    std::int64_t i = 0;
    std::vector<std::int64_t> ints;
    bool is_list = false;
};

// raw must hold exactly the product of dims times the element size, which is not checked here: {1,
// 1, 1, 2} floats need 8 bytes.
Message tensor(const std::string& name, int type, const std::vector<std::int64_t>& dims, const std::string& raw) {
    Message t;
    for (std::int64_t d : dims) t.integer(1, d);
    t.integer(2, type).text(8, name).text(9, raw);
    return t;
}

template <class T>
std::string raw_of(const std::vector<T>& values) {
    std::string out(values.size() * sizeof(T), '\0');
    std::memcpy(out.data(), values.data(), out.size());   // little-endian host
    return out;
}

// Each dimension is a message of its own inside the shape. With empty dims the shape is still
// written, with length 0, which declares a scalar rather than an unknown shape.
Message value_info(const std::string& name, int type, const std::vector<std::int64_t>& dims) {
    Message shape;
    for (std::int64_t d : dims) shape.sub(1, Message().integer(1, d));
    Message tensor_type;
    tensor_type.integer(1, type).sub(2, shape);
    return Message().text(1, name).sub(2, Message().sub(1, tensor_type));
}

Message node(const std::string& op, const std::vector<std::string>& in, const std::vector<std::string>& out,
             const std::vector<Attribute>& attributes = {}) {
    Message n;
    // Operators tell their inputs apart by position, so the order of in matters.
    for (const auto& i : in) n.text(1, i);
    for (const auto& o : out) n.text(2, o);
    n.text(4, op);
    for (const Attribute& a : attributes) {
        Message m;
        m.text(1, a.name);
        if (a.is_list) {
            for (std::int64_t v : a.ints) m.integer(8, v);
            m.integer(20, 7);   // INTS
        } else {
            m.integer(3, a.i).integer(20, 2);   // INT
        }
        n.sub(5, m);
    }
    return n;
}

// Fields may be added in any order, because a protobuf reader sorts them by number; only entries
// of the same field keep their relative order.
struct Graph {
    Message body;
    Graph& add(int field, const Message& m) {
        body.sub(field, m);
        return *this;
    }
    Graph& op(const Message& n) { return add(1, n); }
    Graph& initializer(const Message& t) { return add(5, t); }
    Graph& input(const Message& v) { return add(11, v); }
    Graph& output(const Message& v) { return add(12, v); }

    std::string model() const {
        // Works on a copy, so the graph itself is left unchanged.
        Message graph = body;
        graph.text(2, "tiny");
        Message opset;
        // In operator set 13 Slice takes its bounds and axes as input tensors, and ReduceMean
        // takes keepdims as an attribute; the nodes built here depend on both.
        opset.text(1, "").integer(2, 13);
        Message m;
        m.integer(1, 8).text(2, "tarnwick-tests").sub(7, graph).sub(8, opset);
        return m.bytes;
    }
};

std::vector<std::int64_t> image_dims(std::uint64_t size) {
    const auto s = static_cast<std::int64_t>(size);
    return {1, 3, s, s};
}
std::vector<std::int64_t> plane_dims(std::uint64_t size) {
    const auto s = static_cast<std::int64_t>(size);
    return {1, 1, s, s};
}

// Adds the initializers and the node that take channel `c` of `from` into `to`.
void slice_channel(Graph& g, const std::string& from, int c, const std::string& to) {
    // Prefixing with the output name keeps the initializers of several slices in one graph apart,
    // so each slice needs a different `to`.
    const std::string p = to + "_";
    g.initializer(tensor(p + "starts", int64_type, {1}, raw_of(std::vector<std::int64_t>{c})));
    // The end is exclusive: channel 2 is the range 2 to 3. Slicing keeps axis 1 with length 1,
    // turning [1, 3, s, s] into [1, 1, s, s].
    g.initializer(tensor(p + "ends", int64_type, {1}, raw_of(std::vector<std::int64_t>{c + 1})));
    g.initializer(tensor(p + "axes", int64_type, {1}, raw_of(std::vector<std::int64_t>{1})));
    g.op(node("Slice", {from, p + "starts", p + "ends", p + "axes"}, {to}));
}

Graph with_image(std::uint64_t size) {
    Graph g;
    g.input(value_info("image", float_type, image_dims(size)));
    return g;
}

}  // namespace

std::string channel_model(std::uint64_t size, const std::vector<std::pair<std::string, int>>& outputs) {
    Graph g = with_image(size);
    for (const auto& [name, c] : outputs) {
        slice_channel(g, "image", c, name);
        g.output(value_info(name, float_type, plane_dims(size)));
    }
    return g.model();
}

std::string square_root_model(std::uint64_t size) {
    Graph g = with_image(size);
    slice_channel(g, "image", 0, "red");
    g.op(node("Sqrt", {"red"}, {"mask"}));
    g.output(value_info("mask", float_type, plane_dims(size)));
    return g.model();
}

std::string integer_output_model(std::uint64_t size) {
    Graph g = with_image(size);
    slice_channel(g, "image", 0, "red");
    g.op(node("Cast", {"red"}, {"mask"}, {{"to", int32_type, {}, false}}));
    // The declared type has to match the one the Cast node produces.
    g.output(value_info("mask", int32_type, plane_dims(size)));
    return g.model();
}

std::string scalar_output_model(std::uint64_t size) {
    Graph g = with_image(size);
    // Without axes the mean runs over every dimension, and keepdims 0 drops them all, hence the
    // empty shape below.
    g.op(node("ReduceMean", {"image"}, {"mask"}, {{"keepdims", 0, {}, false}}));
    g.output(value_info("mask", float_type, {}));
    return g.model();
}

std::string no_output_model(std::uint64_t size) {
    Graph g = with_image(size);
    g.op(node("Identity", {"image"}, {"copy"}));
    return g.model();
}

std::string no_input_model() {
    Graph g;
    g.initializer(tensor("values", float_type, {1, 1, 1, 2}, raw_of(std::vector<float>{-1.0f, 2.0f})));
    g.op(node("Identity", {"values"}, {"mask"}));
    g.output(value_info("mask", float_type, {1, 1, 1, 2}));
    return g.model();
}

std::string matmul_model(std::uint64_t size, int layers) {
    Graph g = with_image(size);
    std::vector<float> identity(size * size, 0.0f);
    // Multiplying by the identity matrix leaves finite values unchanged, so the mask equals
    // channel 0 however many layers there are.
    for (std::uint64_t i = 0; i < size; ++i) identity[i * size + i] = 1.0f;
    const auto s = static_cast<std::int64_t>(size);
    g.initializer(tensor("weights", float_type, {s, s}, raw_of(identity)));
    // Each product reads the one before it: two layers give image, layer0, layer1, then the slice.
    // With no layers the slice reads the image directly.
    std::string last = "image";
    for (int i = 0; i < layers; ++i) {
        const std::string next = "layer" + std::to_string(i);
        g.op(node("MatMul", {last, "weights"}, {next}));
        last = next;
    }
    slice_channel(g, last, 0, "mask");
    g.output(value_info("mask", float_type, plane_dims(size)));
    return g.model();
}

}  // namespace tarnwick::testing::onnx
