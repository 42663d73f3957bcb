/*
 * Sends the dialogs' message boxes through one replaceable function, with DoMessageBox as the
 * fallback.
 */
#include "app/PresetOps.h"

#include "app/MessageBoxes.h"
#include "model/Globals.h"

namespace {

DialogBoxFn& boxFn()
{
    // Built on first use, so it can be set during static initialisation too.
    static DialogBoxFn fn;
    return fn;
}

} // namespace

void SetDialogBoxFn(DialogBoxFn fn)
{
    boxFn() = std::move(fn);
}

int RunDialogBox(const QString& text, unsigned type, int code)
{
    if (boxFn())
        return boxFn()(text, type, code);
    return DoMessageBox(text, type, code);
}

int PromptCaptionCode()
{
    constexpr int kPromptCn = -2;
    constexpr int kPromptEn = -3;
    return g_chineseUi != 0 ? kPromptCn : kPromptEn;
}
