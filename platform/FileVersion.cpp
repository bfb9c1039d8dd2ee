#include "platform/FileVersion.h"

#include <elf.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "brand/Brand.h"

namespace platform {
namespace {

constexpr std::uint32_t kNoteType = 0x5156;
// The maker's name and its terminator, as the note of our programs has it.
constexpr std::string_view kNoteName{brand::kVersionNoteName,
                                     std::char_traits<char>::length(brand::kVersionNoteName) + 1};
constexpr std::uint64_t kMaxNoteSection = 1 << 20;

struct Section {
  std::uint32_t type;
  std::uint64_t offset;
  std::uint64_t size;
};

template <typename Ehdr, typename Shdr>
std::vector<Section> readSections(std::ifstream& in) {
  Ehdr header{};
  in.seekg(0);
  if (!in.read(reinterpret_cast<char*>(&header), sizeof header)) return {};
  // Entries are read straight into Shdr, so their size in the file must equal the struct's.
  if (header.e_shentsize != sizeof(Shdr) || header.e_shnum == 0 || header.e_shnum > 4096) return {};
  std::vector<Section> sections;
  for (unsigned i = 0; i < header.e_shnum; ++i) {
    Shdr sh{};
    in.seekg(static_cast<std::streamoff>(header.e_shoff + i * sizeof(Shdr)));
    if (!in.read(reinterpret_cast<char*>(&sh), sizeof sh)) return {};
    sections.push_back({sh.sh_type, sh.sh_offset, sh.sh_size});
  }
  return sections;
}

// Walks notes made of a 12-byte header, a name and a descriptor, both padded to 4 bytes. At pos 0,
// a name of 5 bytes starts at 12, its 16-byte descriptor at 20, and the next note at 36.
std::optional<FileVersion> findNote(const std::vector<char>& data) {
  std::size_t pos = 0;
  const auto align4 = [](std::size_t n) { return (n + 3) & ~std::size_t{3}; };
  while (pos + 12 <= data.size()) {
    std::uint32_t nameSize, descSize, type;
    std::memcpy(&nameSize, &data[pos], 4);
    std::memcpy(&descSize, &data[pos + 4], 4);
    std::memcpy(&type, &data[pos + 8], 4);
    const std::size_t nameAt = pos + 12;
    const std::size_t descAt = nameAt + align4(nameSize);
    const std::size_t next = descAt + align4(descSize);
    // Keeps the copies below inside data, and next <= pos also rules out a loop that makes no
    // progress.
    if (nameSize > data.size() || descSize > data.size() || next > data.size() || next <= pos) return std::nullopt;
    if (type == kNoteType && nameSize == kNoteName.size() && descSize == 16 &&
        std::string_view(&data[nameAt], nameSize) == kNoteName) {
      FileVersion v{};
      std::memcpy(v.data(), &data[descAt], 16);
      return v;
    }
    pos = next;
  }
  return std::nullopt;
}

}  // namespace

std::optional<FileVersion> readFileVersion(std::string_view path) {
  std::ifstream in{std::string(path), std::ios::binary};
  if (!in) return std::nullopt;
  unsigned char ident[EI_NIDENT] = {};
  if (!in.read(reinterpret_cast<char*>(ident), EI_NIDENT)) return std::nullopt;
  // Header fields are used without byte swapping, so only little-endian files are accepted.
  if (std::memcmp(ident, ELFMAG, SELFMAG) != 0 || ident[EI_DATA] != ELFDATA2LSB) return std::nullopt;
  std::vector<Section> sections;
  if (ident[EI_CLASS] == ELFCLASS64) {
    sections = readSections<Elf64_Ehdr, Elf64_Shdr>(in);
  } else if (ident[EI_CLASS] == ELFCLASS32) {
    sections = readSections<Elf32_Ehdr, Elf32_Shdr>(in);
  }
  for (const Section& s : sections) {
    if (s.type != SHT_NOTE || s.size == 0 || s.size > kMaxNoteSection) continue;
    std::vector<char> data(s.size);
    // A failed read of an earlier section leaves the stream in an error state that would make this
    // one fail too.
    in.clear();
    in.seekg(static_cast<std::streamoff>(s.offset));
    if (!in.read(data.data(), static_cast<std::streamsize>(data.size()))) continue;
    if (auto v = findNote(data)) return v;
  }
  return std::nullopt;
}

}  // namespace platform
