#include "core/source_walk.h"

#include <utility>

WalkStep StepFor(const win::SourceEntry& entry) {
    if (entry.outside) {
        return WalkStep::LinkOutside;
    }
    switch (RuleFor(entry.data)) {
        case EntryRule::LeftBehind:
            return WalkStep::LeftBehind;
        case EntryRule::Refused:
            return WalkStep::Refused;
        case EntryRule::Folder:
            return WalkStep::Folder;
        case EntryRule::File:
            break;
    }
    return WalkStep::File;
}

SourceLevel::SourceLevel(win::SourceFolder folder, bool withStatus) : m_folder(std::move(folder)) {
    if (!m_folder.List(m_entries, m_nError, withStatus)) {
        m_entries.clear();
    } else {
        m_nError = win::ERROR_SUCCESS;
    }
}

std::optional<win::SourceFolder> OpenWalkStart(std::shared_ptr<const win::SourceRoot> delivery,
                                               const std::string& hostPath, win::DWORD& error,
                                               bool* outside) {
    if (!delivery) {
        delivery = std::make_shared<const win::SourceRoot>(hostPath);
    }
    return win::SourceFolder::Open(std::move(delivery), hostPath, error, outside);
}

bool IsDestination(const struct stat& folder, const win::FILE_ID* destination) {
    return destination != nullptr &&
           win::FILE_ID{static_cast<std::uint64_t>(folder.st_dev),
                        static_cast<std::uint64_t>(folder.st_ino)} == *destination;
}
