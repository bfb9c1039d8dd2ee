// The install folder the user chose, made into the folder the product goes
// to: the product's folder name is appended unless the chosen text already
// holds it. The folder name comes from the maker's service, so it is made a
// single harmless path component first: no "/", no "..", nothing that leaves
// the chosen folder. Pure functions; any thread.
#pragma once

#include <string>
#include <string_view>

// The product's folder name: Software_name as a safe path component.
std::string productFolderName(std::string_view softwareName);

// chosen + "/" + productFolderName(softwareName), unless chosen already
// contains that name (case-sensitive, anywhere). Trailing "/" of chosen are
// dropped first.
std::string installFolderFor(std::string_view chosen, std::string_view softwareName);
