// Writes one of the test models to a file, for the end-to-end tests and the benchmark:
//   make-onnx-model <file> red <size>          "mask" = channel 0 of the image
//   make-onnx-model <file> matmul <size> <n>   n matrix products, then channel 0
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "onnx_model.hpp"

int main(int argc, char** argv) {
    namespace onnx = tarnwick::testing::onnx;
    const std::string kind = argc > 2 ? argv[2] : "";
    std::string bytes;
    if (argc == 4 && kind == "red") bytes = onnx::red_channel_model(std::strtoull(argv[3], nullptr, 10));
    else if (argc == 5 && kind == "matmul")
        bytes = onnx::matmul_model(std::strtoull(argv[3], nullptr, 10), std::atoi(argv[4]));
    if (bytes.empty()) {
        std::fputs("usage: make-onnx-model <file> red <size> | matmul <size> <layers>\n", stderr);
        return 2;
    }
    std::ofstream out(argv[1], std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return out.good() ? 0 : 1;
}
