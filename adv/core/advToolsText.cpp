// advTools: line reading, the text cipher, digests, network address texts
// and the arithmetic of display sizes (the window-based forms live in the
// window layer).
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <wx/txtstrm.h>

#include "advCharset.h"
#include "advString.h"
#include "advTools.h"

namespace
{
// The stream's own line-end test, which consumes LF, CR LF or a lone CR
// and puts back the character read after a lone CR.
struct TextInputAccess : wxTextInputStream
{
    static bool IsLineEnd(wxTextInputStream& stream, wxChar c) { return (stream.*(&TextInputAccess::EatEOL))(c); }
};

// Lower-case hexadecimal digits of the bytes.
std::string Hex(const unsigned char* data, size_t length)
{
    static const char digits[] = "0123456789abcdef";
    std::string s;
    s.reserve(length * 2);
    for (size_t i = 0; i < length; ++i)
    {
        s += digits[data[i] >> 4];
        s += digits[data[i] & 15];
    }
    return s;
}

bool FromHex(const wxString& text, std::vector<unsigned char>& out)
{
    const std::string s = text.ToStdString();
    if (s.empty() || s.size() % 2)
        return false;
    out.clear();
    for (size_t i = 0; i < s.size(); i += 2)
    {
        int v = 0;
        for (size_t k = i; k < i + 2; ++k)
        {
            const char c = s[k];
            v <<= 4;
            if (c >= '0' && c <= '9')
                v |= c - '0';
            else if (c >= 'a' && c <= 'f')
                v |= c - 'a' + 10;
            else if (c >= 'A' && c <= 'F')
                v |= c - 'A' + 10;
            else
                return false;
        }
        out.push_back(static_cast<unsigned char>(v));
    }
    return true;
}

wxString Digest(const wxString& text, const EVP_MD* md)
{
    const std::string bytes = advCharset::ToCP1252(text, '?');
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!advTools::Assert(EVP_Digest(bytes.data(), bytes.size(), out, &length, md, nullptr) == 1))
        return wxString();
    const std::string s = Hex(out, length);
    return wxString::FromAscii(s.c_str(), s.size());
}

// Protected secrets: "pbkdf2-sha256$<iterations>$<salt hex>$<hash hex>".
constexpr const char* kSecretScheme = "pbkdf2-sha256";
constexpr size_t kSaltBytes = 16;
constexpr size_t kHashBytes = 32;

bool DeriveKey(const wxString& secret, const unsigned char* salt, size_t saltLength, int iterations,
               unsigned char* out, size_t outLength)
{
    const std::string bytes = advCharset::ToUTF8(secret);
    return PKCS5_PBKDF2_HMAC(bytes.data(), static_cast<int>(bytes.size()), salt, static_cast<int>(saltLength),
                             iterations, EVP_sha256(), static_cast<int>(outLength), out) == 1;
}

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

constexpr int kNonceLength = 12;
constexpr int kTagLength = 16;
} // namespace

// ---------------------------------------------------------------- Line reading

bool advTools::ReadLineInto(wxTextInputStream& stream, wxString& line)
{
    line.clear();
    const wxInputStream& input = stream.GetInputStream();
    while (!input.Eof())
    {
        const wxChar c = stream.GetChar();
        // The end of the stream ends the line and adds nothing to it; a zero
        // character read from the stream is kept.
        if (c == 0 && (input.LastRead() == 0 || !input.IsOk()))
            return false;
        if (TextInputAccess::IsLineEnd(stream, c))
            return true;
        line += c;
    }
    return false;
}

wxString advTools::ReadLine(wxTextInputStream& stream)
{
    wxString line;
    ReadLineInto(stream, line);
    return line;
}

// ---------------------------------------------------------------- Text cipher
// AES-GCM under a fresh random nonce: "nonce | cipher text | tag" in base64.

namespace
{
wxString SealBytes(const std::string& plain, const EVP_CIPHER* cipher, const unsigned char* key)
{
    std::string out(kNonceLength + plain.size() + kTagLength, '\0');
    unsigned char* nonce = reinterpret_cast<unsigned char*>(out.data());
    unsigned char* body = nonce + kNonceLength;
    CipherContext ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    int n = 0, last = 0;
    if (!advTools::Assert(ctx && RAND_bytes(nonce, kNonceLength) == 1 &&
                          EVP_EncryptInit_ex(ctx.get(), cipher, nullptr, key, nonce) == 1 &&
                          EVP_EncryptUpdate(ctx.get(), body, &n, reinterpret_cast<const unsigned char*>(plain.data()),
                                            static_cast<int>(plain.size())) == 1 &&
                          EVP_EncryptFinal_ex(ctx.get(), body + n, &last) == 1 &&
                          EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagLength, body + plain.size()) == 1))
        return wxString();
    const std::string encoded = advTools::Base64Encode(out.data(), out.size());
    return wxString::FromAscii(encoded.c_str(), encoded.size());
}

bool OpenBytes(const wxString& text, const EVP_CIPHER* cipher, const unsigned char* key, std::string& plain)
{
    const std::string ascii = advCharset::ToAscii(text, '?');
    size_t length = 0;
    const advTools::Bytes data = advTools::Base64Decode(ascii.data(), ascii.size(), length);
    if (!advTools::Assert(data && length >= size_t(kNonceLength + kTagLength)))
        return false;
    const size_t bodyLength = length - kNonceLength - kTagLength;
    const unsigned char* nonce = data.get();
    const unsigned char* body = nonce + kNonceLength;
    plain.assign(bodyLength + 16, '\0');
    unsigned char* out = reinterpret_cast<unsigned char*>(plain.data());
    CipherContext ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    int n = 0, last = 0;
    if (!advTools::Assert(ctx && EVP_DecryptInit_ex(ctx.get(), cipher, nullptr, key, nonce) == 1 &&
                          EVP_DecryptUpdate(ctx.get(), out, &n, body, static_cast<int>(bodyLength)) == 1 &&
                          EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagLength,
                                              const_cast<unsigned char*>(body + bodyLength)) == 1 &&
                          EVP_DecryptFinal_ex(ctx.get(), out + n, &last) == 1))
    {
        OPENSSL_cleanse(plain.data(), plain.size());
        plain.clear();
        return false;
    }
    plain.resize(static_cast<size_t>(n + last));
    return true;
}
} // namespace

wxString advTools::EncryptText(const wxString& text, const unsigned char (&key)[16])
{
    return SealBytes(advCharset::ToCP1252(text, '?'), EVP_aes_128_gcm(), key);
}

wxString advTools::DecryptText(const wxString& text, const unsigned char (&key)[16])
{
    std::string plain;
    return OpenBytes(text, EVP_aes_128_gcm(), key, plain) ? advCharset::FromCP1252(plain) : wxString();
}

wxString advTools::EncryptSecret(const wxString& text, const unsigned char (&key)[32])
{
    std::string plain = advCharset::ToUTF8(text);
    const wxString sealed = SealBytes(plain, EVP_aes_256_gcm(), key);
    OPENSSL_cleanse(plain.data(), plain.size());
    return sealed;
}

bool advTools::DecryptSecret(const wxString& text, const unsigned char (&key)[32], wxString& secret)
{
    std::string plain;
    if (!OpenBytes(text, EVP_aes_256_gcm(), key, plain))
        return false;
    secret = wxString::FromUTF8(plain.data(), plain.size());
    OPENSSL_cleanse(plain.data(), plain.size());
    return true;
}

// ---------------------------------------------------------------- Digests

wxString advTools::GetMD5(const wxString& text) { return Digest(text, EVP_md5()); }
wxString advTools::GetSHA1(const wxString& text) { return Digest(text, EVP_sha1()); }
wxString advTools::GetSHA256(const wxString& text) { return Digest(text, EVP_sha256()); }
wxString advTools::GetSHA512(const wxString& text) { return Digest(text, EVP_sha512()); }

// ---------------------------------------------------------------- Protected secrets

wxString advTools::MakeSecretHash(const wxString& secret, int iterations)
{
    unsigned char salt[kSaltBytes];
    unsigned char hash[kHashBytes];
    if (iterations < 1 || RAND_bytes(salt, sizeof salt) != 1 ||
        !DeriveKey(secret, salt, sizeof salt, iterations, hash, sizeof hash))
        return wxString();
    return wxString::Format("%s$%d$%s$%s", kSecretScheme, iterations, Hex(salt, sizeof salt), Hex(hash, sizeof hash));
}

bool advTools::IsSecretHash(const wxString& stored) { return stored.StartsWith(wxString(kSecretScheme) + "$"); }

bool advTools::CheckSecretHash(const wxString& secret, const wxString& stored)
{
    wxArrayString parts;
    advString::Split(parts, stored, '$');
    if (parts.size() != 4 || parts[0] != kSecretScheme)
        return false;
    long iterations = 0;
    if (!parts[1].ToLong(&iterations) || iterations < 1 || iterations > 100000000)
        return false;
    std::vector<unsigned char> salt, expected;
    if (!FromHex(parts[2], salt) || !FromHex(parts[3], expected) || expected.size() > 64)
        return false;
    std::vector<unsigned char> actual(expected.size());
    if (!DeriveKey(secret, salt.data(), salt.size(), static_cast<int>(iterations), actual.data(), actual.size()))
        return false;
    return CRYPTO_memcmp(actual.data(), expected.data(), expected.size()) == 0;
}

bool advTools::EqualConstantTime(const wxString& first, const wxString& second)
{
    const std::string a = advCharset::ToUTF8(first);
    const std::string b = advCharset::ToUTF8(second);
    // The lengths may show; the contents never do.
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

// ---------------------------------------------------------------- Network addresses

namespace
{
// One to `width` decimal digits after trimming, read into `value`.
bool ReadDigits(wxString text, size_t width, unsigned long& value)
{
    advString::TrimBoth(text);
    return !text.empty() && text.size() <= width && text.find_first_not_of("0123456789") == wxString::npos &&
           text.ToULong(&value);
}
} // namespace

bool advTools::IsIPv4Address(const wxString& text)
{
    // A final point leaves an empty fifth part and is refused.
    const wxArrayString parts = wxSplit(text, '.', '\0');
    if (parts.size() != 4)
        return false;
    for (const wxString& part : parts)
    {
        unsigned long number = 0;
        if (!ReadDigits(part, 3, number) || number > 255)
            return false;
    }
    return true;
}

bool advTools::IsLoopbackIPv4(const wxString& text)
{
    unsigned long first = 0;
    return IsIPv4Address(text) && ReadDigits(text.BeforeFirst('.'), 3, first) && first == 127;
}

int advTools::ReadPort(const wxString& text)
{
    unsigned long number = 0;
    return ReadDigits(text, 5, number) && number >= 1 && number <= 65535 ? static_cast<int>(number) : 0;
}

// ---------------------------------------------------------------- Display arithmetic

wxSize advTools::GetDisplaySizeRatio(const wxRect& area, int multiplier, int divisor, int minWidth, int minHeight)
{
    if (!Assert(divisor != 0))
        divisor = 1;
    const long long w = static_cast<long long>(area.width) * multiplier / divisor;
    const long long h = static_cast<long long>(area.height) * multiplier / divisor;
    return wxSize(static_cast<int>(std::max<long long>(w, minWidth)), static_cast<int>(std::max<long long>(h, minHeight)));
}

int advTools::GetDisplayClass(int clientWidth)
{
    if (clientWidth <= 800)
        return 1;
    return clientWidth < 1280 ? 2 : 3;
}

wxRect advTools::GetPopupRect(const wxRect& window, const wxRect& area, int width, int height)
{
    wxRect r;
    // Horizontal: as wide as the window, or wider and centred on it within
    // the display.
    r.x = window.x;
    r.width = window.width;
    if (width >= window.width)
    {
        width = std::min(width, area.width - 16);
        if (width > window.width)
        {
            r.width = width;
            r.x = window.x - (width - window.width) / 2;
            const int right = area.x + area.width - 1;
            if (r.x + r.width - 1 > right)
                r.x = right - r.width + 1;
            r.x = std::max(r.x, area.x);
        }
    }
    // Vertical: on the side of the window with more room.
    const int roomAbove = window.y - area.y + 1;
    const int roomBelow = (area.y + area.height - 1) - (window.y + window.height - 1);
    if (roomBelow < roomAbove)
    {
        r.height = std::min(height, roomAbove - 16);
        r.y = window.y - r.height;
    }
    else
    {
        r.height = std::min(height, roomBelow - 16);
        r.y = window.y + window.height;
    }
    return r;
}

namespace
{
std::string HexOf(const unsigned char* bytes, size_t length)
{
    static const char digits[] = "0123456789abcdef";
    std::string hex(length * 2, '0');
    for (size_t i = 0; i < length; ++i)
    {
        hex[2 * i] = digits[bytes[i] >> 4];
        hex[2 * i + 1] = digits[bytes[i] & 15];
    }
    return hex;
}

bool SameHex(const std::string& expected, std::string_view given)
{
    if (expected.empty() || given.size() != expected.size())
        return false;
    std::string lower(given);
    for (char& c : lower)
        c = static_cast<char>(c >= 'A' && c <= 'F' ? c - 'A' + 'a' : c);
    return CRYPTO_memcmp(lower.data(), expected.data(), expected.size()) == 0;
}
} // namespace

std::string advTools::GetHmacSHA256Bytes(std::string_view key, std::string_view data)
{
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!Assert(HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
                     reinterpret_cast<const unsigned char*>(data.data()), data.size(), out, &length) != nullptr))
        return std::string();
    return HexOf(out, length);
}

bool advTools::CheckHmacSHA256Bytes(std::string_view key, std::string_view data, std::string_view mac)
{
    return SameHex(GetHmacSHA256Bytes(key, data), mac);
}

wxString advTools::GetHmacSHA256(const wxString& key, const wxString& data)
{
    return wxString::FromAscii(GetHmacSHA256Bytes(advCharset::ToUTF8(key), advCharset::ToUTF8(data)).c_str());
}

bool advTools::CheckHmacSHA256(const wxString& key, const wxString& data, const wxString& mac)
{
    return SameHex(GetHmacSHA256Bytes(advCharset::ToUTF8(key), advCharset::ToUTF8(data)), advCharset::ToUTF8(mac));
}

wxString advTools::GetRandomHex(size_t count)
{
    std::string bytes(count, '\0');
    if (!Assert(RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), static_cast<int>(count)) == 1))
        return wxString();
    return wxString::FromAscii(HexOf(reinterpret_cast<const unsigned char*>(bytes.data()), count).c_str());
}
