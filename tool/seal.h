#pragma once
// `setup-tool seal`: writes the delivery's manifest (core/manifest.h) beside its SETUP.INI, for
// the files Setup would install from its source folder as the delivery stands.
#include <cstddef>
#include <string>
#include <vector>

struct SealResult {
    std::vector<std::string> errors;  // each a whole sentence naming its file
    std::size_t nFiles = 0;           // files the manifest lists
    std::string strManifest;          // the host path written, when it was
};

SealResult SealDelivery(const std::string& hostDelivery);
