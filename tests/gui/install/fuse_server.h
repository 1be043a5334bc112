#pragma once
// A FUSE folder served by one of the Python scripts of tests/gui/install (python3-fusepy) for
// the whole runs that hold, slow or cut the copy inside the source.
#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

// What a FUSE folder needs of this machine, or empty: /dev/fuse, and the module that the
// servers import.
std::string MissingForFuse();

// One of the FUSE servers of this folder, serving mountPoint until Stop.
class FuseFolder {
  public:
    FuseFolder() = default;
    FuseFolder(const FuseFolder&) = delete;
    FuseFolder& operator=(const FuseFolder&) = delete;
    ~FuseFolder() { Stop(); }

    // Starts tests/gui/install/<script> with the mount point and the arguments, and waits until
    // the file shows in the folder: empty, or what went wrong.
    std::string Start(const std::string& script, const std::filesystem::path& mountPoint,
                      const std::vector<std::string>& arguments, const std::string& shown);
    // Unmounts the folder and ends its server.
    void Stop();
    bool Running() const { return m_server > 0; }

  private:
    pid_t m_server = 0;
    std::filesystem::path m_mountPoint;
};
