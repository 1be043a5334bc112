#include "engine/copy_tree.h"

#include <cstdint>

#include "core/directory_iterator.h"
#include "core/resource_ids.h"
#include "core/state.h"
#include "core/tree_rules.h"
#include "engine/copy_progress.h"
#include "engine/overwrite_question.h"
#include "engine/path_queries.h"
#include "platform/gui/window.h"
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
    std::string strDir(win::MAX_PATH, '\0');
    win::DWORD nLength =
        win::GetCurrentDirectory(static_cast<win::DWORD>(strDir.size()), strDir.data());
    if (nLength >= strDir.size()) {
        strDir.resize(nLength);
        nLength = win::GetCurrentDirectory(static_cast<win::DWORD>(strDir.size()), strDir.data());
    }
    strDir.resize(nLength < strDir.size() ? nLength : 0);
    return strDir;
}

// FALSE: keep the existing target.
win::BOOL AskBeforeReplacing(const win::WIN32_FIND_DATA& data, const std::string& strTarget) {
    OverwriteQuestion question;
    question.strFileName = data.cFileName;
    // The first pair sits under "replace the existing file", the second under "with this one".
    question.nSize1 = QueryFileSize(strTarget.c_str());
    question.nSize2 = win::FileSizeOf(data);
    question.ftTime1 = QueryFileWriteTime(strTarget.c_str());
    question.ftTime2 = data.ftLastWriteTime;
    const OverwriteAnswer answer = AskOverwrite(question);
    if (answer.nResult != win::IDOK) {
        // Only a given OK replaces a file; a question that could not be shown is no consent.
        if (answer.nResult == -1) {
            g_bCopyFailed = win::TRUE;
        }
        return win::FALSE;
    }
    if (answer.bYesToAll) {
        g_bYesToAll = win::TRUE;
    }
    return win::TRUE;
}

win::DWORD ReportWritten(std::int64_t /*nTotal*/, std::int64_t nWritten, void* pData) {
    static_cast<CopyProgress*>(pData)->Written(nWritten);
    return win::PROGRESS_CONTINUE;
}

void CopyPlain(const char* name, const std::string& strTarget, CopyProgress* pProgress) {
    if (!win::CopyFileEx(name, strTarget.c_str(), pProgress != nullptr ? ReportWritten : nullptr,
                         pProgress, 0)) {
        g_bCopyFailed = win::TRUE;
        return;
    }
    win::SetFileAttributes(strTarget.c_str(), 0);
}

void CopyCompressed(const char* name, const std::string& strTarget, CopyProgress* pProgress) {
    const LzFile source(name, win::OF_READ);
    const LzFile target(strTarget.c_str(), win::OF_CREATE | win::OF_WRITE);
    win::LONG nResult = 0;
    if (source.Opened() && target.Opened()) {
        // The bar counts source bytes: those read here, which for an SZDD file are fewer than
        // those written.
        nResult = win::LZCopyEx(source.Handle(), target.Handle(),
                                pProgress != nullptr ? ReportWritten : nullptr, pProgress);
    }
    if (!source.Opened() || !target.Opened() || nResult < 0) {
        g_bCopyFailed = win::TRUE;
    }
}

void CopyOneFile(const std::string& strDest, const win::WIN32_FIND_DATA& data,
                 CopyProgress* pProgress) {
    win::BOOL bCopy = win::TRUE;
    const std::string strTarget = TargetPath(strDest, data.cFileName);

    win::SetDlgItemText(g_hProgressDlg, IDC_PROGRESS_FILE_NAME, data.cFileName);
    win::SetDlgItemText(g_hProgressDlg, IDC_PROGRESS_TARGET_PATH, strTarget.c_str());

    if (!FitsInAPath(strTarget)) {
        g_bCopyFailed = win::TRUE;  // too long for a path: not copied
        return;
    }
    if (PathExists(strTarget.c_str()) && !g_bYesToAll) {
        bCopy = AskBeforeReplacing(data, strTarget);
    }
    if (bCopy) {
        if (!g_bCompressed) {
            CopyPlain(data.cFileName, strTarget, pProgress);
        } else {
            CopyCompressed(data.cFileName, strTarget, pProgress);
        }
    }
}

CopyEnd CopyLevel(const std::string& strDest, const win::FILE_ID* destination,
                  CopyProgress* pProgress);

CopyEnd CopySubfolder(const std::string& strDest, const char* name, const win::FILE_ID* destination,
                      CopyProgress* pProgress) {
    if (IsDestination(name, destination)) {
        return CopyEnd::Finished;
    }
    const std::string strSubDest = TargetPath(strDest, name);
    if (!FitsInAPath(strSubDest)) {
        g_bCopyFailed = win::TRUE;  // too long for a path: nothing below it is copied
        return CopyEnd::Finished;
    }
    win::CreateDirectory(strSubDest.c_str(), nullptr);

    const std::string strHere = CurrentDirectory();
    if (!win::SetCurrentDirectory(name)) {
        g_bCopyFailed = win::TRUE;  // the nested level must list the subfolder, nothing else
        return CopyEnd::Finished;
    }
    const CopyEnd end = CopyLevel(strSubDest, destination, pProgress);
    win::SetCurrentDirectory("..");
    // Through a linked folder ".." may lead elsewhere; the level goes on where it was.
    if (!strHere.empty() && CurrentDirectory() != strHere &&
        !win::SetCurrentDirectory(strHere.c_str())) {
        g_bCopyFailed = win::TRUE;
        return CopyEnd::Stopped;
    }
    return end;
}

CopyEnd CopyLevel(const std::string& strDest, const win::FILE_ID* destination,
                  CopyProgress* pProgress) {
    if (g_bCancelled) {
        return CopyEnd::Stopped;
    }
    DirectoryIterator entries("*.*");
    while (const win::WIN32_FIND_DATA* entry = entries.Next()) {
        const win::WIN32_FIND_DATA& data = *entry;
        switch (RuleFor(data)) {
            case EntryRule::LeftBehind:
                break;
            case EntryRule::Refused:
                g_bCopyFailed = win::TRUE;
                break;
            case EntryRule::Folder:
                if (CopySubfolder(strDest, data.cFileName, destination, pProgress) ==
                    CopyEnd::Stopped) {
                    return CopyEnd::Stopped;
                }
                break;
            case EntryRule::File:
                CopyOneFile(strDest, data, pProgress);
                if (pProgress != nullptr) {
                    pProgress->EndFile(win::FileSizeOf(data));
                }
                break;
        }
        if (win::WaitForSingleObject(g_evCancel, 0) == win::WAIT_OBJECT_0) {
            return CopyEnd::Stopped;
        }
    }
    if (entries.HasError()) {
        g_bCopyFailed = win::TRUE;  // a folder that cannot be listed is not copied
    }
    return CopyEnd::Finished;
}

}  // namespace

CopyEnd CopyTree(std::string strDest, CopyProgress* pProgress) {
    const DestinationId destination(strDest);
    return CopyLevel(strDest, destination.Get(), pProgress);
}
