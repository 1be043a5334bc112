#pragma once
// The Windows form of a host path on drive Z:, which maps the host's root: "/tmp/a" gives
// "Z:\tmp\a". Written out by text, so it can check the platform's own path mapping.
#include <filesystem>
#include <string>

std::string OnDriveZ(const std::filesystem::path& hostPath);
