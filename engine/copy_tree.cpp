#include "engine/copy_tree.h"

#include <cstdint>

#include "core/directory_iterator.h"
#include "core/tree_rules.h"
#include "engine/copy_observer.h"
#include "engine/copy_progress.h"
#include "engine/overwrite_question.h"
#include "engine/path_queries.h"
#include "platform/kernel/files.h"
#include "platform/kernel/find.h"
#include "platform/kernel/lz.h"
#include "platform/kernel/paths.h"

namespace {

class LzFile {
  public:
    LzFile(const char* name, win::WORD style) : m_hFile(win::LZOpenFile(name, &m_of, style)) {}
    ~LzFile() {
        if (Opened()) {
            win::LZClose(m_hFile);
        }
    }
    LzFile(const LzFile&) = delete;
    LzFile& operator=(const LzFile&) = delete;

    bool Opened() const { return m_hFile >= 0; }
    win::INT Handle() const { return m_hFile; }

  private:
    win::OFSTRUCT m_of;  // all zero but cBytes
    win::INT m_hFile;
};

std::string CurrentDirectory() {
    std::string folder(win::MAX_PATH, '\0');
    win::DWORD length =
        win::GetCurrentDirectory(static_cast<win::DWORD>(folder.size()), folder.data());
    if (length >= folder.size()) {
        folder.resize(length);
        length = win::GetCurrentDirectory(static_cast<win::DWORD>(folder.size()), folder.data());
    }
    folder.resize(length < folder.size() ? length : 0);
    return folder;
}

// How a level ended. Stopped is carried to every enclosing level: the cancel event is consumed
// by the poll that sees it, so the levels above learn of it only from here.
enum class CopyEnd { Finished, Stopped };

win::DWORD ReportWritten(std::int64_t /*total*/, std::int64_t written, void* data) {
    static_cast<CopyProgress*>(data)->Written(written);
    return win::PROGRESS_CONTINUE;
}

// One run of the copy: its policy, whom it tells, and what it has come to so far.
class TreeCopy {
  public:
    TreeCopy(const CopyOptions& options, CopyObserver& observer, CopyProgress* progress)
        : m_options(options),
          m_observer(observer),
          m_pProgress(progress),
          m_destination(options.strDest) {
        m_outcome.bYesToAll = options.bYesToAll;
    }

    CopyOutcome Run() {
        m_outcome.bStopped = CopyLevel(m_options.strDest) == CopyEnd::Stopped;
        return m_outcome;
    }

  private:
    CopyEnd CopyLevel(const std::string& destination) {
        if (m_options.bCancelled) {
            return CopyEnd::Stopped;
        }
        DirectoryIterator entries("*.*");
        while (const win::WIN32_FIND_DATA* entry = entries.Next()) {
            const win::WIN32_FIND_DATA& data = *entry;
            switch (RuleFor(data)) {
                case EntryRule::LeftBehind:
                    break;
                case EntryRule::Refused:
                    m_outcome.bFailed = true;
                    break;
                case EntryRule::Folder:
                    if (CopySubfolder(destination, data.cFileName) == CopyEnd::Stopped) {
                        return CopyEnd::Stopped;
                    }
                    break;
                case EntryRule::File:
                    CopyOneFile(destination, data);
                    if (m_pProgress != nullptr) {
                        m_pProgress->EndFile(win::FileSizeOf(data));
                    }
                    break;
            }
            if (win::WaitForSingleObject(m_options.evCancel, 0) == win::WAIT_OBJECT_0) {
                return CopyEnd::Stopped;
            }
        }
        if (entries.HasError()) {
            m_outcome.bFailed = true;  // a folder that cannot be listed is not copied
        }
        return CopyEnd::Finished;
    }

    CopyEnd CopySubfolder(const std::string& destination, const char* name) {
        if (IsDestination(name, m_destination.Get())) {
            return CopyEnd::Finished;
        }
        const std::string subDestination = TargetPath(destination, name);
        if (!FitsInAPath(subDestination)) {
            m_outcome.bFailed = true;  // too long for a path: nothing below it is copied
            return CopyEnd::Finished;
        }
        win::CreateDirectory(subDestination.c_str(), nullptr);

        const std::string here = CurrentDirectory();
        if (!win::SetCurrentDirectory(name)) {
            m_outcome.bFailed = true;  // the nested level must list the subfolder, nothing else
            return CopyEnd::Finished;
        }
        const CopyEnd end = CopyLevel(subDestination);
        win::SetCurrentDirectory("..");
        // Through a linked folder ".." may lead elsewhere; the level goes on where it was.
        if (!here.empty() && CurrentDirectory() != here &&
            !win::SetCurrentDirectory(here.c_str())) {
            m_outcome.bFailed = true;
            return CopyEnd::Stopped;
        }
        return end;
    }

    void CopyOneFile(const std::string& destination, const win::WIN32_FIND_DATA& data) {
        bool copy = true;
        const std::string target = TargetPath(destination, data.cFileName);

        m_observer.ShowFile(data.cFileName, target);

        if (!FitsInAPath(target)) {
            m_outcome.bFailed = true;  // too long for a path: not copied
            return;
        }
        if (PathExists(target.c_str()) && !m_outcome.bYesToAll) {
            copy = AskBeforeReplacing(data, target);
        }
        if (copy) {
            if (!m_options.bCompressed) {
                CopyPlain(data.cFileName, target);
            } else {
                CopyCompressed(data.cFileName, target);
            }
        }
    }

    // False: keep the existing target.
    bool AskBeforeReplacing(const win::WIN32_FIND_DATA& data, const std::string& target) {
        OverwriteQuestion question;
        question.strFileName = data.cFileName;
        // The first pair sits under "replace the existing file", the second under "with this one".
        question.nSize1 = QueryFileSize(target.c_str());
        question.nSize2 = win::FileSizeOf(data);
        question.ftTime1 = QueryFileWriteTime(target.c_str());
        question.ftTime2 = data.ftLastWriteTime;
        const OverwriteAnswer answer = m_observer.AskOverwrite(question);
        if (answer.result != DialogResult::Ok) {
            // Only a given OK replaces a file; a question that could not be shown is no consent.
            if (answer.result == DialogResult::NotShown) {
                m_outcome.bFailed = true;
            }
            return false;
        }
        if (answer.bYesToAll) {
            m_outcome.bYesToAll = true;
        }
        return true;
    }

    void CopyPlain(const char* name, const std::string& target) {
        if (!win::CopyFileEx(name, target.c_str(), m_pProgress != nullptr ? ReportWritten : nullptr,
                             m_pProgress, 0)) {
            m_outcome.bFailed = true;
            return;
        }
        win::SetFileAttributes(target.c_str(), 0);
    }

    void CopyCompressed(const char* name, const std::string& targetPath) {
        const LzFile source(name, win::OF_READ);
        const LzFile target(targetPath.c_str(), win::OF_CREATE | win::OF_WRITE);
        win::LONG result = 0;
        if (source.Opened() && target.Opened()) {
            // The bar counts source bytes: those read here, which for an SZDD file are fewer
            // than those written.
            result = win::LZCopyEx(source.Handle(), target.Handle(),
                                   m_pProgress != nullptr ? ReportWritten : nullptr, m_pProgress);
        }
        if (!source.Opened() || !target.Opened() || result < 0) {
            m_outcome.bFailed = true;
        }
    }

    const CopyOptions& m_options;
    CopyObserver& m_observer;
    CopyProgress* m_pProgress;
    const DestinationId m_destination;
    CopyOutcome m_outcome;
};

}  // namespace

CopyOutcome CopyTree(const CopyOptions& options, CopyObserver& observer, CopyProgress* progress) {
    return TreeCopy(options, observer, progress).Run();
}
