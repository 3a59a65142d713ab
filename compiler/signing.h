// Authenticode signing of the one-file program by osslsigncode (Debian package osslsigncode).
// Secrets never appear on a command line, where every user of the machine could read them: the
// password of the key comes from a file that osslsigncode reads itself, or from an environment
// variable whose value ombrel hands to osslsigncode through a pipe.
#pragma once

#include <filesystem>
#include <string>

struct SigningOptions {
  bool Sign = false;
  std::filesystem::path Certificate, Key;  // PEM or DER: the certificate (with its chain) and the private key
  std::filesystem::path Pkcs12;            // or both in one PKCS#12 file
  std::filesystem::path PasswordFile;      // the key's password, when it has one
  std::string PasswordVariable;            // or the name of the environment variable holding it
};

// Raises BuildError unless the options name one identity (certificate and key, or a PKCS#12
// file) whose files exist, and at most one source of the password.
void CheckSigningOptions(const SigningOptions& options);

// Signs the program in into out with SHA-256; description is the name Windows shows for it when
// it asks whether to run it. Raises BuildError with osslsigncode's own words when it fails.
void SignProgram(const std::filesystem::path& in, const std::filesystem::path& out, const SigningOptions& options,
                 const std::string& description);
