/*
 * Makes a P-256 key and a certificate signed with that same key, and writes both as PEM files.
 * ensure() does nothing when both files exist; otherwise it builds and encodes everything in
 * memory first, so a failure there leaves the disk untouched. The key, certificate and BIOs are
 * held in unique_ptr aliases, which free them on the early returns.
 */
#include "DevServer/SelfSignedCertificate.h"

#include "Platform/AtomicFile.h"

#include <openssl/bio.h>
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>

namespace veltrane::devserver {

namespace {

    // The free function is part of the type and must return void; BIO_free() returns int, hence
    // BIO_free_all() below.
    template <typename T, void (*Free)(T*)> struct Deleter {
        void operator()(T* pointer) const { Free(pointer); }
    };
    using KeyPointer = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;
    using CertificatePointer = std::unique_ptr<X509, Deleter<X509, X509_free>>;
    using BioPointer = std::unique_ptr<BIO, Deleter<BIO, BIO_free_all>>;

    std::string bioText(BIO* bio)
    {
        // data points into the BIO's own buffer and has no end mark, so the text is copied by its
        // size.
        char* data = nullptr;
        long size = BIO_get_mem_data(bio, &data);
        return std::string(data, static_cast<size_t>(size));
    }

    bool addExtension(X509* certificate, int nid, const char* value)
    {
        X509V3_CTX context;
        X509V3_set_ctx_nodb(&context);
        // Subject and issuer are the same certificate because it signs itself.
        X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
        X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
        if (!extension)
            return false;
        bool added = X509_add_ext(certificate, extension, -1) == 1;
        // X509_add_ext() stores a copy, so this one is freed whether or not it was added.
        X509_EXTENSION_free(extension);
        return added;
    }

    CertificatePointer makeCertificate(EVP_PKEY* key)
    {
        CertificatePointer certificate(X509_new());
        if (!certificate)
            return nullptr;
        // X.509 counts versions from zero: 2 means version 3, the one that has extensions.
        X509_set_version(certificate.get(), 2);
        ASN1_INTEGER_set(X509_get_serialNumber(certificate.get()), static_cast<long>(time(nullptr)));
        // Valid from a minute ago, so that a client whose clock is slightly behind accepts it.
        X509_gmtime_adj(X509_getm_notBefore(certificate.get()), -60);
        X509_gmtime_adj(X509_getm_notAfter(certificate.get()), 60L * 60 * 24 * 3650);
        X509_set_pubkey(certificate.get(), key);
        X509_NAME* name = X509_get_subject_name(certificate.get());
        X509_NAME_add_entry_by_txt(
            name, "O", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>("Veltrane development server"), -1, -1, 0);
        X509_NAME_add_entry_by_txt(
            name, "CN", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>("localhost"), -1, -1, 0);
        // The name is copied, so its entries must be in place by now.
        X509_set_issuer_name(certificate.get(), name);
        if (!addExtension(certificate.get(), NID_subject_alt_name, "DNS:localhost,IP:127.0.0.1")
            || !addExtension(certificate.get(), NID_basic_constraints, "critical,CA:FALSE"))
            return nullptr;
        // Signed last, since the signature covers all the fields set above.
        if (X509_sign(certificate.get(), key, EVP_sha256()) == 0)
            return nullptr;
        return certificate;
    }

} // namespace

std::filesystem::path SelfSignedCertificate::certificatePath(const std::filesystem::path& dataDirectory)
{
    return dataDirectory / "tls-certificate.pem";
}

std::filesystem::path SelfSignedCertificate::keyPath(const std::filesystem::path& dataDirectory)
{
    return dataDirectory / "tls-key.pem";
}

bool SelfSignedCertificate::ensure(const std::filesystem::path& dataDirectory, std::string* error)
{
    // One file alone is not enough: both are then made again, as a new certificate would not match
    // an old key.
    if (std::filesystem::exists(certificatePath(dataDirectory)) && std::filesystem::exists(keyPath(dataDirectory)))
        return true;
    KeyPointer key(EVP_EC_gen("P-256"));
    if (!key) {
        *error = "cannot make a key";
        return false;
    }
    auto certificate = makeCertificate(key.get());
    if (!certificate) {
        *error = "cannot make a certificate";
        return false;
    }
    BioPointer keyBio(BIO_new(BIO_s_mem()));
    BioPointer certificateBio(BIO_new(BIO_s_mem()));
    if (!keyBio || !certificateBio
        || PEM_write_bio_PrivateKey(keyBio.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1
        || PEM_write_bio_X509(certificateBio.get(), certificate.get()) != 1) {
        *error = "cannot encode the certificate";
        return false;
    }
    // The key first: a certificate without its key would be taken as complete at the next start.
    if (!AtomicFile::write(keyPath(dataDirectory), bioText(keyBio.get()))
        || !AtomicFile::write(certificatePath(dataDirectory), bioText(certificateBio.get()))) {
        *error = "cannot write the certificate files";
        return false;
    }
    return true;
}

} // namespace veltrane::devserver
