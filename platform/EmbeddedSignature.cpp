/*
 * Signs files and checks signatures that travel at the end of the file itself: the content, then a
 * detached CMS signature in DER form, then a trailer holding the signature's length and a magic
 * mark. Signing and verifying both start at readLayout, which finds where the content ends, and
 * feed that content to OpenSSL through a read-only BIO that stops there. Verifying goes from cheap
 * checks to the expensive one: trailer, CMS block, deny list and certificate chain of each signer,
 * then hashing the content. Signing writes a temporary file beside the output and renames it into
 * place.
 */
#include "platform/EmbeddedSignature.h"

#include <fcntl.h>
#include <openssl/bio.h>
#include <openssl/cms.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/Settings.h"
#include "platform/SystemError.h"
#include "platform/TrustedPath.h"

namespace platform {
namespace {

using Status = EmbeddedSignature::Status;
using Result = EmbeddedSignature::Result;

// Reads are large so that hashing, not system calls, sets the pace.
constexpr std::size_t kBlockBytes = 1 << 20;

// Closes the descriptor on every return path; a failed open (-1) may be held too. Copying is
// deleted because two owners would close the same number twice.
struct Fd {
  int fd = -1;
  explicit Fd(int f) : fd(f) {}
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
};

// The free function is a template argument, so the deleter holds no state and the pointers below
// need only their type.
template <typename T, void (*F)(T*)>
struct Deleter {
  void operator()(T* p) const { F(p); }
};
using BioPtr = std::unique_ptr<BIO, Deleter<BIO, BIO_free_all>>;
using CmsPtr = std::unique_ptr<CMS_ContentInfo, Deleter<CMS_ContentInfo, CMS_ContentInfo_free>>;
using X509Ptr = std::unique_ptr<X509, Deleter<X509, X509_free>>;
using StorePtr = std::unique_ptr<X509_STORE, Deleter<X509_STORE, X509_STORE_free>>;
using StoreCtxPtr = std::unique_ptr<X509_STORE_CTX, Deleter<X509_STORE_CTX, X509_STORE_CTX_free>>;
using KeyPtr = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;

// Drops the certificates along with the stack, so a CertStackPtr may only hold a stack that owns a
// reference to each of its members.
void freeCertStack(STACK_OF(X509) * s) {
  sk_X509_pop_free(s, X509_free);
}
using CertStackPtr = std::unique_ptr<STACK_OF(X509), Deleter<STACK_OF(X509), freeCertStack>>;

// Empties OpenSSL's error queue of this thread, oldest first. Callers clear the queue before the
// work they report on, or stale errors would end up in the text.
std::string opensslErrors() {
  std::string text;
  while (const unsigned long e = ERR_get_error()) {
    char buffer[256];
    ERR_error_string_n(e, buffer, sizeof buffer);
    if (!text.empty()) text += "; ";
    text += buffer;
  }
  return text;
}

// Reads at an explicit offset and leaves the descriptor's own position alone. Reaching the end of
// the file before `size` bytes is a failure, not a short success.
bool readFully(int fd, void* data, std::size_t size, std::uint64_t offset) {
  auto* p = static_cast<char*>(data);
  while (size > 0) {
    const ssize_t n = ::pread(fd, p, size, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= static_cast<std::size_t>(n);
    offset += static_cast<std::uint64_t>(n);
  }
  return true;
}

// Writes at the descriptor's current position, so successive calls append; a short write is
// continued from where it stopped.
bool writeFully(int fd, const void* data, std::size_t size) {
  const auto* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = ::write(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// --- A read-only BIO over the first `limit` bytes of an open file. ---

struct LimitedFile {
  int fd = -1;
  // The next file position to fetch, not the next byte to hand out: bytes between pos and len are
  // already fetched but not yet delivered.
  std::uint64_t offset = 0;
  std::uint64_t limit = 0;
  // Tells a read that broke off from a regular end, since limitedRead returns 0 for both.
  bool failed = false;
  std::stop_token stop;  // a stop request ends the reading, as a failed read
  std::vector<char> buffer;
  std::size_t pos = 0;
  std::size_t len = 0;
};

int limitedRead(BIO* bio, char* out, std::size_t size, std::size_t* done) {
  auto* f = static_cast<LimitedFile*>(BIO_get_data(bio));
  *done = 0;
  // Refill only when the buffer is drained. The stop request is looked at here alone, so a stop
  // takes effect after at most one buffer of further data.
  if (f->pos == f->len) {
    const std::uint64_t left = f->limit - f->offset;
    if (left == 0) return 0;
    if (f->stop.stop_requested()) {
      f->failed = true;
      return 0;
    }
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(left, f->buffer.size()));
    ssize_t n;
    do {
      n = ::pread(f->fd, f->buffer.data(), want, static_cast<off_t>(f->offset));
    } while (n < 0 && errno == EINTR);
    // Zero bytes here means the file ended before `limit`, for instance because it was shortened
    // meanwhile; that counts as a failure, not as the end of the content.
    if (n <= 0) {
      f->failed = true;
      return 0;
    }
    f->offset += static_cast<std::uint64_t>(n);
    f->pos = 0;
    f->len = static_cast<std::size_t>(n);
  }
  const std::size_t take = std::min(size, f->len - f->pos);
  std::memcpy(out, f->buffer.data() + f->pos, take);
  f->pos += take;
  *done = take;
  return 1;
}

long limitedCtrl(BIO* bio, int cmd, long, void*) {
  auto* f = static_cast<LimitedFile*>(BIO_get_data(bio));
  switch (cmd) {
    // End of data only when the buffer is drained and the limit reached; after a failed read the
    // answer stays 0 because offset is short of limit.
    case BIO_CTRL_EOF:
      return f->pos == f->len && f->offset == f->limit ? 1 : 0;
    case BIO_CTRL_FLUSH:
      return 1;
    default:
      return 0;
  }
}

// Runs when the BIO is freed, so the LimitedFile must not be used after its BioPtr is gone.
int limitedDestroy(BIO* bio) {
  delete static_cast<LimitedFile*>(BIO_get_data(bio));
  BIO_set_data(bio, nullptr);
  return 1;
}

BIO_METHOD* limitedMethod() {
  // Built once on first use, which the language makes thread-safe, and kept for the life of the
  // process because BIOs point to it.
  static BIO_METHOD* method = [] {
    BIO_METHOD* m = BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK, "limited file");
    BIO_meth_set_read_ex(m, limitedRead);
    BIO_meth_set_ctrl(m, limitedCtrl);
    BIO_meth_set_destroy(m, limitedDestroy);
    return m;
  }();
  return method;
}

// The BIO does not own fd.
BioPtr limitedFileBio(int fd, std::uint64_t limit, std::stop_token stop = {}) {
  BioPtr bio(BIO_new(limitedMethod()));
  if (!bio) return bio;
  auto* f = new LimitedFile;
  f->fd = fd;
  f->limit = limit;
  f->stop = std::move(stop);
  // A 300-byte content gets a 300-byte buffer, a 5 MiB one gets 1 MiB, and an empty one gets a
  // single byte.
  f->buffer.resize(static_cast<std::size_t>(std::min<std::uint64_t>(kBlockBytes, std::max<std::uint64_t>(limit, 1))));
  BIO_set_data(bio.get(), f);
  // OpenSSL refuses to read from a BIO that is not marked initialised, so this comes after the
  // data is attached.
  BIO_set_init(bio.get(), 1);
  return bio;
}

// --- The layout. ---

struct Layout {
  // Set by the magic alone; when the length beside it makes no sense, malformed is set as well and
  // contentLength stays the whole file size.
  bool signedFile = false;
  std::uint64_t contentLength = 0;
  std::uint64_t signatureLength = 0;
  bool malformed = false;
};

// Finds the parts from the end of the file backwards. nullopt means it could not be examined (not
// a regular file, or a failed read); a file without the magic is a valid answer, with all of it
// content.
std::optional<Layout> readLayout(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  const auto size = static_cast<std::uint64_t>(st.st_size);
  Layout layout;
  layout.contentLength = size;
  if (size < EmbeddedSignature::kTrailerSize) return layout;
  std::array<unsigned char, EmbeddedSignature::kTrailerSize> trailer{};
  if (!readFully(fd, trailer.data(), trailer.size(), size - trailer.size())) return std::nullopt;
  if (std::memcmp(trailer.data() + 8, EmbeddedSignature::kMagic.data(), EmbeddedSignature::kMagic.size()) != 0) {
    return layout;
  }
  layout.signedFile = true;
  std::uint64_t length = 0;
  // The length is stored lowest byte first, so the loop starts at the highest: bytes 34 12 00 00
  // 00 00 00 00 (hex) give 0x1234, that is 4660.
  for (int i = 7; i >= 0; --i) length = (length << 8) | trailer[static_cast<std::size_t>(i)];
  const std::uint64_t room = size - trailer.size();
  // Checking against room keeps the subtraction below from wrapping around. With room 5000 and
  // length 1500 the signature starts at 3500, which is also the content length.
  if (length == 0 || length > EmbeddedSignature::kMaxSignatureBytes || length > room) {
    layout.malformed = true;
    return layout;
  }
  layout.signatureLength = length;
  layout.contentLength = room - length;
  return layout;
}

// --- Trust store and deny list. ---

StorePtr loadTrustStore(const std::string& path, std::string& detail) {
  // A store is handed back even when loading fails; it is then empty, so chains fail to verify,
  // and detail carries the reason for the caller to add.
  StorePtr store(X509_STORE_new());
  struct stat st {};
  bool loaded = false;
  // A store another user could add a CA to would make their signatures
  // good ones: such a store stays empty, and nothing verifies.
  std::string untrusted;
  if (!path.empty() && !isTrustedPath(path, &untrusted)) {
    detail = "trust store not used: " + untrusted;
    return store;
  }
  if (!path.empty() && ::stat(path.c_str(), &st) == 0) {
    // A folder is searched by OpenSSL's hashed file names when a chain is built, while a file has
    // its certificates loaded now.
    loaded = S_ISDIR(st.st_mode) ? X509_STORE_load_path(store.get(), path.c_str()) == 1
                                 : X509_STORE_load_file(store.get(), path.c_str()) == 1;
  }
  if (!loaded) detail = "trust store cannot be loaded: " + path;
  return store;
}

using Fingerprint = std::array<unsigned char, EVP_MAX_MD_SIZE>;

// SHA-256 fills 32 bytes of the larger array and the rest stays zero, so whole arrays can be
// compared.
Fingerprint fingerprintOf(X509* cert) {
  Fingerprint fp{};
  unsigned int n = 0;
  X509_digest(cert, EVP_sha256(), fp.data(), &n);
  return fp;
}

// Empty path: no deny list. A list that is set but yields no certificate
// (missing, unreadable, not PEM, or not to be believed) is nullopt:
// verifying without it would let a denied signer through.
std::optional<std::vector<Fingerprint>> loadDenyList(const std::string& path) {
  std::vector<Fingerprint> list;
  if (path.empty()) return list;
  // One that another user could empty is as good as none.
  if (!isTrustedPath(path)) return std::nullopt;
  BioPtr bio(BIO_new_file(path.c_str(), "r"));
  if (!bio) {
    ERR_clear_error();
    return std::nullopt;
  }
  // A deny list of thousands is not a deny list any more; stop there.
  for (int i = 0; i < 10000; ++i) {
    X509Ptr cert(PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr));
    if (!cert) break;
    list.push_back(fingerprintOf(cert.get()));
  }
  ERR_clear_error();
  if (list.empty()) return std::nullopt;
  return list;
}

bool denied(const std::vector<Fingerprint>& denyList, X509* cert) {
  if (denyList.empty()) return false;
  const Fingerprint fp = fingerprintOf(cert);
  for (const Fingerprint& d : denyList) {
    if (d == fp) return true;
  }
  return false;
}

// Checks one signer: deny list first, then the chain. Returns Verified when both pass.
Status checkSigner(X509* signer, STACK_OF(X509) * untrusted, X509_STORE* store, const std::vector<Fingerprint>& deny,
                   std::string& detail) {
  // The deny list comes before any chain work, so a denied signer is reported as Disallowed even
  // if its chain would also fail.
  if (denied(deny, signer)) {
    detail = "signer certificate is on the deny list";
    return Status::Disallowed;
  }
  StoreCtxPtr ctx(X509_STORE_CTX_new());
  if (!ctx || X509_STORE_CTX_init(ctx.get(), store, signer, untrusted) != 1) {
    detail = "cannot set up chain verification";
    return Status::NotTrusted;
  }
  // Any purpose is accepted here because the code-signing use is checked separately below.
  X509_STORE_CTX_set_purpose(ctx.get(), X509_PURPOSE_ANY);
  // The outcome is kept rather than acted on at once, so that a denied certificate in the chain is
  // reported ahead of an ordinary chain error.
  const bool chainOk = X509_verify_cert(ctx.get()) == 1;
  // A deny-listed certificate anywhere on the way is refused, trusted or not.
  if (STACK_OF(X509)* chain = X509_STORE_CTX_get0_chain(ctx.get())) {
    for (int i = 0; i < sk_X509_num(chain); ++i) {
      if (denied(deny, sk_X509_value(chain, i))) {
        detail = "a certificate of the chain is on the deny list";
        return Status::Disallowed;
      }
    }
  }
  if (!chainOk) {
    detail = X509_verify_cert_error_string(X509_STORE_CTX_get_error(ctx.get()));
    return Status::NotTrusted;
  }
  // Only a certificate that carries the extended key usage extension is held to it; one without
  // the extension is not restricted and passes.
  if ((X509_get_extension_flags(signer) & EXFLAG_XKUSAGE) != 0 &&
      (X509_get_extended_key_usage(signer) & XKU_CODE_SIGN) == 0) {
    detail = "signer certificate is not for code signing";
    return Status::NotTrusted;
  }
  return Status::Verified;
}

}  // namespace

// Gives -1 when the file cannot be opened or examined, and the full size when it has no signature
// or a damaged one.
std::int64_t EmbeddedSignature::contentLength(const std::string& path) {
  Fd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (file.fd < 0) return -1;
  const std::optional<Layout> layout = readLayout(file.fd);
  if (!layout) return -1;
  return static_cast<std::int64_t>(layout->contentLength);
}

Result EmbeddedSignature::verify(const std::string& path, const std::stop_token& stop) {
  return verify(path, setting(settings::kSignatureTrustStore), setting(settings::kSignatureDenyList), stop);
}

Result EmbeddedSignature::verify(const std::string& path, const std::string& trustStore, const std::string& denyList,
                                 const std::stop_token& stop) {
  Result result;
  Fd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (file.fd < 0) {
    result.detail = std::string("cannot open: ") + systemErrorText(errno);
    return result;
  }
  const std::optional<Layout> layout = readLayout(file.fd);
  if (!layout) {
    result.detail = "cannot read the file";
    return result;
  }
  if (!layout->signedFile) {
    result.status = Status::NotSigned;
    result.detail = "no signature trailer";
    return result;
  }
  // From here Malformed is the standing answer: returns below that set no other status mean the
  // signature block itself is unusable.
  result.status = Status::Malformed;
  if (layout->malformed) {
    result.detail = "signature length out of range";
    return result;
  }
  ::posix_fadvise(file.fd, 0, 0, POSIX_FADV_SEQUENTIAL);

  // readLayout has already held this length to kMaxSignatureBytes, so a forged trailer cannot
  // force a huge allocation.
  std::vector<unsigned char> der(static_cast<std::size_t>(layout->signatureLength));
  if (!readFully(file.fd, der.data(), der.size(), layout->contentLength)) {
    result.status = Status::Unreadable;
    result.detail = "cannot read the signature";
    return result;
  }
  ERR_clear_error();
  const unsigned char* p = der.data();
  // Decoding moves p just past the structure it read, which the check for trailing bytes below
  // relies on.
  CmsPtr cms(d2i_CMS_ContentInfo(nullptr, &p, static_cast<long>(der.size())));
  if (!cms || OBJ_obj2nid(CMS_get0_type(cms.get())) != NID_pkcs7_signed || CMS_is_detached(cms.get()) != 1) {
    result.detail = "not a detached CMS signature: " + opensslErrors();
    return result;
  }
  // The block is one signature and nothing else. Bytes after it would be
  // covered by no digest, so a changed file could still verify.
  if (p != der.data() + der.size()) {
    result.detail = "the signature block holds more than one signature";
    return result;
  }
  // Pairs the signers with the certificates inside the block. A signer left without one is caught
  // in the loop below.
  if (CMS_set1_signers_certs(cms.get(), nullptr, 0) < 0) {
    result.detail = "signer certificate missing: " + opensslErrors();
    return result;
  }
  STACK_OF(CMS_SignerInfo)* infos = CMS_get0_SignerInfos(cms.get());
  if (infos == nullptr || sk_CMS_SignerInfo_num(infos) < 1) {
    result.detail = "no signer";
    return result;
  }

  const std::optional<std::vector<Fingerprint>> deny = loadDenyList(denyList);
  if (!deny) {
    result.status = Status::NotTrusted;
    result.detail = "deny list cannot be read: " + denyList;
    return result;
  }
  // A loading problem is noted in result.detail but does not end the check: the deny list still
  // gets its say, and the note is added in brackets to the signer's failure.
  StorePtr store = loadTrustStore(trustStore, result.detail);
  CertStackPtr untrusted(CMS_get1_certs(cms.get()));
  // Every signer must pass; the first that does not decides the result, before any content is
  // hashed.
  for (int i = 0; i < sk_CMS_SignerInfo_num(infos); ++i) {
    X509* signer = nullptr;
    CMS_SignerInfo_get0_algs(sk_CMS_SignerInfo_value(infos, i), nullptr, &signer, nullptr, nullptr);
    if (signer == nullptr) {
      result.detail = "signer certificate missing";
      return result;
    }
    std::string why;
    const Status s = checkSigner(signer, untrusted.get(), store.get(), *deny, why);
    if (s != Status::Verified) {
      result.status = s;
      result.detail = result.detail.empty() ? why : why + " (" + result.detail + ")";
      return result;
    }
  }

  BioPtr content = limitedFileBio(file.fd, layout->contentLength, stop);
  ERR_clear_error();
  // Checks the signatures and the content digest only, as the chains were checked above. The
  // content BIO stays ours, which is why its state can still be read afterwards.
  const int ok =
      CMS_verify(cms.get(), nullptr, nullptr, content.get(), nullptr, CMS_BINARY | CMS_NO_SIGNER_CERT_VERIFY);
  const auto* source = static_cast<LimitedFile*>(BIO_get_data(content.get()));
  // Must come before looking at ok: content cut short by a read error or a stop also fails the
  // digest, and would be reported as a changed file.
  if (source->failed) {
    result.status = Status::Unreadable;
    result.detail = stop.stop_requested() ? "stopped on request" : "cannot read the content";
    return result;
  }
  if (ok != 1) {
    result.status = Status::ContentMismatch;
    result.detail = opensslErrors();
    return result;
  }
  result.status = Status::Verified;
  result.detail.clear();
  return result;
}

std::string EmbeddedSignature::sign(const std::string& input, const std::string& output, const std::string& keyPem,
                                    const std::string& certPem, const std::string& chainPem) {
  Fd in(::open(input.c_str(), O_RDONLY | O_CLOEXEC));
  if (in.fd < 0) return "cannot open " + input + ": " + systemErrorText(errno);
  // A file that is already signed gets its old signature replaced, since only the bytes up to
  // contentLength are signed and copied.
  const std::optional<Layout> layout = readLayout(in.fd);
  if (!layout) return "cannot read " + input;
  if (layout->malformed) return "the file carries a damaged signature: " + input;

  ERR_clear_error();
  BioPtr keyBio(BIO_new_file(keyPem.c_str(), "r"));
  KeyPtr key(keyBio ? PEM_read_bio_PrivateKey(keyBio.get(), nullptr, nullptr, nullptr) : nullptr);
  if (!key) return "cannot read the key " + keyPem + ": " + opensslErrors();
  BioPtr certBio(BIO_new_file(certPem.c_str(), "r"));
  X509Ptr cert(certBio ? PEM_read_bio_X509(certBio.get(), nullptr, nullptr, nullptr) : nullptr);
  if (!cert) return "cannot read the certificate " + certPem + ": " + opensslErrors();
  CertStackPtr chain(sk_X509_new_null());
  if (!chainPem.empty()) {
    BioPtr chainBio(BIO_new_file(chainPem.c_str(), "r"));
    if (!chainBio) return "cannot read the chain " + chainPem;
    for (int i = 0; i < 100; ++i) {
      X509* c = PEM_read_bio_X509(chainBio.get(), nullptr, nullptr, nullptr);
      if (c == nullptr) break;
      sk_X509_push(chain.get(), c);
    }
    ERR_clear_error();
  }

  BioPtr content = limitedFileBio(in.fd, layout->contentLength);
  // The signer's certificate and the chain go into the block, where verify looks for them.
  // CMS_BINARY keeps line endings untouched and must match the flag used in verify.
  CmsPtr cms(CMS_sign(cert.get(), key.get(), chain.get(), content.get(), CMS_BINARY | CMS_DETACHED));
  if (!cms) return "signing failed: " + opensslErrors();
  BioPtr derBio(BIO_new(BIO_s_mem()));
  if (i2d_CMS_bio(derBio.get(), cms.get()) != 1) return "cannot encode the signature: " + opensslErrors();
  char* derData = nullptr;
  const long derLength = BIO_get_mem_data(derBio.get(), &derData);
  // The same limit readLayout applies, so a signature that verify would call malformed is not
  // written.
  if (derLength <= 0 || static_cast<std::uint64_t>(derLength) > kMaxSignatureBytes) return "signature too large";

  struct stat st {};
  ::fstat(in.fd, &st);
  // In the output's own folder, so the rename stays on one file system and replaces the output in
  // one step. Input and output may be the same path: the open descriptor keeps reading the old
  // file.
  const std::string temp = output + ".signing-" + std::to_string(::getpid());
  Fd out(::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, st.st_mode & 0777));
  if (out.fd < 0) return "cannot write " + temp + ": " + systemErrorText(errno);
  std::vector<char> block(kBlockBytes);
  bool ok = true;
  for (std::uint64_t done = 0; ok && done < layout->contentLength;) {
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(block.size(), layout->contentLength - done));
    ok = readFully(in.fd, block.data(), n, done) && writeFully(out.fd, block.data(), n);
    done += n;
  }
  std::array<unsigned char, kTrailerSize> trailer{};
  auto length = static_cast<std::uint64_t>(derLength);
  // Lowest byte first, as readLayout expects: 1500 is 0x05DC and becomes DC 05 followed by six
  // zero bytes.
  for (std::size_t i = 0; i < 8; ++i, length >>= 8) trailer[i] = static_cast<unsigned char>(length & 0xFF);
  std::memcpy(trailer.data() + 8, kMagic.data(), kMagic.size());
  // The data is synced before the rename, so that a crash does not leave the final name on a
  // half-written file.
  ok = ok && writeFully(out.fd, derData, static_cast<std::size_t>(derLength)) &&
       writeFully(out.fd, trailer.data(), trailer.size()) && ::fsync(out.fd) == 0;
  if (!ok || ::rename(temp.c_str(), output.c_str()) != 0) {
    // Taken before unlink, which may change errno.
    const std::string reason = systemErrorText(errno);
    ::unlink(temp.c_str());
    return "cannot write " + output + ": " + reason;
  }
  // An empty string means success; every failure returns its reason instead.
  return {};
}

}  // namespace platform
