#pragma once
// Which SETUP.TXT line each dialog shows where, in the order the dialog sets them (the binding
// rule of ui/text_binding.h). Plain data beside the templates they pair with, so a test and the
// publisher's tool hold every table against its template without the interface.
#include <span>

#include "core/overwrite_texts.h"
#include "core/resource_ids.h"
#include "core/text_binding.h"
#include "platform/gui/window.h"  // the buttons' ids IDOK and IDCANCEL

inline constexpr TextBinding kWelcomeTexts[] = {{kCaption, 4}, {IDC_TEXT, 5}, {win::IDOK, 0}};

inline constexpr TextBinding kCancelConfirmTexts[] = {
    {kCaption, 8}, {IDC_TEXT, 9}, {win::IDOK, 0}, {win::IDCANCEL, 1}};

inline constexpr TextBinding kOverwriteTexts[] = {
    {kCaption, 17},
    {IDC_TEXT, 18, kFileNameArgument},
    {IDC_OVERWRITE_EXISTING, 19},
    {IDC_OVERWRITE_EXISTING_SIZE, kArgumentText, kExistingSizeArgument},
    {IDC_OVERWRITE_WITH, 21},
    {IDC_OVERWRITE_NEW_SIZE, kArgumentText, kNewSizeArgument},
    {IDC_OVERWRITE_EXISTING_DATE, 20, kExistingDateArgument},
    {IDC_OVERWRITE_NEW_DATE, 20, kNewDateArgument},
    {win::IDOK, 0},
    {win::IDCANCEL, 1},
    {IDC_OVERWRITE_YES_TO_ALL, 22}};

inline constexpr TextBinding kFinishedTexts[] = {{kCaption, 13}, {IDC_TEXT, 14}, {win::IDOK, 0}};

// The one argument: SETUP.INI line 1, the default destination.
inline constexpr TextBinding kDestinationTexts[] = {{kCaption, 6},
                                                    {IDC_TEXT, 7},
                                                    {IDC_DESTINATION_FOLDER, kArgumentText, 0},
                                                    {win::IDOK, 0},
                                                    {win::IDCANCEL, 1}};

inline constexpr TextBinding kProgressTexts[] = {{kCaption, 10},
                                                 {IDC_TEXT, 11},
                                                 {IDC_PROGRESS_TO, 12},
                                                 {IDC_PROGRESS_FILE_NAME, kEmptyText},
                                                 {IDC_PROGRESS_TARGET_PATH, kEmptyText},
                                                 {win::IDCANCEL, 1}};

inline constexpr TextBinding kCancelledTexts[] = {{kCaption, 24}, {IDC_TEXT, 25}, {win::IDOK, 0}};

// Every table beside its template and the number of arguments its dialog passes.
struct DialogTexts {
    win::UINT nTemplateId;
    std::span<const TextBinding> bindings;
    std::size_t nArguments;
};
inline constexpr DialogTexts kDialogTexts[] = {
    {IDD_WELCOME, kWelcomeTexts, 0},
    {IDD_CANCEL_CONFIRM, kCancelConfirmTexts, 0},
    {IDD_OVERWRITE, kOverwriteTexts, kOverwriteArguments},
    {IDD_FINISHED, kFinishedTexts, 0},
    {IDD_DESTINATION, kDestinationTexts, 1},
    {IDD_PROGRESS, kProgressTexts, 0},
    {IDD_CANCELLED, kCancelledTexts, 0},
};
