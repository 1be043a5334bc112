#pragma once
// What the copy tells the interface while it runs, and the one question it asks. Called on the
// worker thread; the interface layer provides it (beside its progress dialog), a test a fake.
#include <string>

#include "engine/entry_report.h"
#include "engine/overwrite_question.h"
#include "platform/gui/window.h"

struct DeliveryFacts;

class CopyObserver {
  public:
    virtual ~CopyObserver() = default;

    // The window that owns the worker's message boxes and receives its completion notice.
    virtual win::HWND Window() const = 0;
    // The file at hand and its target path, before the target is looked at; handed over
    // without waiting.
    virtual void ShowFile(const std::string& fileName, const std::string& target) = 0;
    // The bar's new position, 0 to kProgressRange; told only when it changes, without waiting.
    virtual void ShowPosition(int position) = 0;
    // Modal: the copy waits for the answer.
    virtual OverwriteAnswer AskOverwrite(const OverwriteQuestion& question) = 0;
    // The copy is about to begin, with what it installs from where to where (the log's heading).
    virtual void CopyBegins(const DeliveryFacts& facts) = 0;
    // Modal: the message of a run that stops before the copy, before the worker's notice.
    virtual void ShowStopMessage(const std::string& text) = 0;
    // What became of an entry, in copy order, once the copy is done with it; without waiting.
    virtual void EntryDone(const EntryReport& report) { static_cast<void>(report); }
};
