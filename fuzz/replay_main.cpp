// The fuzz targets in the normal build, without libFuzzer: every file of the target's seed corpus,
// then a few thousand inputs made from it (random bytes, and corpus files with bytes flipped, cut,
// repeated or spliced), with a fixed seed so a failure comes back the same way.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

// Defined by whichever fuzz target is linked with this file.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Bytes mutate(const std::vector<Bytes>& corpus, std::mt19937_64& random) {
    // pick(n) gives 0 to n-1, and 0 for n of 0, so the modulo never divides by zero.
    auto pick = [&](std::size_t n) { return n == 0 ? std::size_t{0} : static_cast<std::size_t>(random() % n); };
    // One input in five, or every input when there is no corpus, is random bytes of length 0 to
    // 599.
    if (corpus.empty() || random() % 5 == 0) {
        Bytes bytes(pick(600));
        for (auto& byte : bytes) byte = static_cast<std::uint8_t>(random());
        return bytes;
    }
    Bytes bytes = corpus[pick(corpus.size())];
    // Between 1 and 8 edits are applied to one corpus file.
    const int edits = 1 + static_cast<int>(pick(8));
    for (int e = 0; e < edits; ++e) {
        switch (random() % 5) {
            case 0:  // flip a byte
                if (!bytes.empty()) bytes[pick(bytes.size())] = static_cast<std::uint8_t>(random());
                break;
            case 1:  // cut a piece out
                if (!bytes.empty()) {
                    const std::size_t at = pick(bytes.size());
                    // The length is 1 to 64, cut off at the end. With a size of 10 and at 7, a
                    // pick of 63 gives min(3, 64), so 3 bytes go.
                    const std::size_t length = std::min(bytes.size() - at, 1 + pick(64));
                    bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                                bytes.begin() + static_cast<std::ptrdiff_t>(at + length));
                }
                break;
            case 2:  // repeat a piece
                // Growth stops at 65536 bytes, so repeated pieces cannot make an input grow
                // without bound.
                if (!bytes.empty() && bytes.size() < 1 << 16) {
                    const std::size_t at = pick(bytes.size());
                    const std::size_t length = std::min(bytes.size() - at, 1 + pick(64));
                    const Bytes piece(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                                      bytes.begin() + static_cast<std::ptrdiff_t>(at + length));
                    // pick(size + 1) lets the copy go in at the very end as well.
                    bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(pick(bytes.size() + 1)), piece.begin(),
                                 piece.end());
                }
                break;
            case 3: {  // splice with another corpus file
                // The corpus is not empty here, since an empty corpus returned random bytes above.
                const Bytes& other = corpus[pick(corpus.size())];
                // Keeps a prefix of 0 to size bytes and appends a suffix of another file, which
                // may be empty.
                const std::size_t keep = pick(bytes.size() + 1);
                bytes.resize(keep);
                bytes.insert(bytes.end(), other.begin() + static_cast<std::ptrdiff_t>(pick(other.size() + 1)),
                             other.end());
                break;
            }
            default: {  // an interesting byte
                // Bytes that tend to matter to text parsers: NUL, line ends, brackets, equals,
                // quote, semicolon, DEL and 0xFF.
                static constexpr std::uint8_t kInteresting[] = {0, 0x0A, 0x0D, '[', ']', '=', '"', ';', 0x7F, 0xFF};
                if (!bytes.empty()) bytes[pick(bytes.size())] = kInteresting[pick(std::size(kInteresting))];
                break;
            }
        }
    }
    return bytes;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s CORPUS-FOLDER [GENERATED-INPUTS]\n", argv[0]);
        return 2;
    }
    // 2000 generated inputs by default; stol throws on text that is not a number.
    const long generated = argc > 2 ? std::stol(argv[2]) : 2000;
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(argv[1])) {
        if (entry.is_regular_file()) files.push_back(entry.path());
    }
    // Directory order is unspecified, so sorting fixes the corpus order and with it every pick
    // that mutate makes.
    std::sort(files.begin(), files.end());
    std::vector<Bytes> corpus;
    for (const auto& file : files) {
        corpus.push_back(readFile(file));
        // Each corpus file first runs unchanged.
        LLVMFuzzerTestOneInput(corpus.back().data(), corpus.back().size());
    }
    // The fixed seed makes the generated inputs the same on every run.
    std::mt19937_64 random(0x6765617277696B);
    for (long i = 0; i < generated; ++i) {
        const Bytes input = mutate(corpus, random);
        LLVMFuzzerTestOneInput(input.data(), input.size());
    }
    // The target's return values are ignored; this line prints once every input has run.
    std::printf("%zu corpus files and %ld generated inputs, no failure\n", corpus.size(), generated);
    return 0;
}
