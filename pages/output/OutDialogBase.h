#pragma once
// The output pages' dialogs: skinned dialogs whose objects live in their strip or
// page and are run many times, so every run starts from the model as it is then.

#include "controls/SkinnedDialog.h"

class OutDialogBase : public SkinnedDialog {
    Q_OBJECT
public:
    OutDialogBase(QWidget* parent, const QString& face, int pointSize)
        : SkinnedDialog(parent, face, pointSize, SetUp::EveryRun)
    {
    }
};
