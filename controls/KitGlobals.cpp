/*
 * Answers the controls' questions about language and current output: a forced value wins, else the
 * model's global, else English and output 0 when the model's header is absent at build time.
 */
#include "controls/KitGlobals.h"

#if __has_include("model/Globals.h")
#include "model/Globals.h"
#define DSP_KIT_HAVE_GLOBALS 1
#endif

namespace ctl {

namespace {
// -1 means not forced; the override functions turn negative arguments into it.
int g_chineseOverride = -1;
int g_outputOverride = -1;
} // namespace

bool chineseUi()
{
    if (g_chineseOverride >= 0)
        return g_chineseOverride != 0;
#ifdef DSP_KIT_HAVE_GLOBALS
    return g_chineseUi != 0;
#else
    return false;
#endif
}

int currentOutput()
{
    if (g_outputOverride >= 0)
        return g_outputOverride;
#ifdef DSP_KIT_HAVE_GLOBALS
    return g_curOutput;
#else
    return 0;
#endif
}

void overrideChineseUi(int chinese)
{
    g_chineseOverride = chinese < 0 ? -1 : (chinese != 0 ? 1 : 0);
}
void overrideCurrentOutput(int output)
{
    g_outputOverride = output < 0 ? -1 : output;
}

const char* promptCaption(bool chinese)
{
    return chinese ? "提示" : "Prompting";
}

} // namespace ctl
