#pragma once
// The input-side dialogs: skinned dialogs set up from the model once per object.

#include "controls/SkinnedDialog.h"

class InDialogBase : public SkinnedDialog {
    Q_OBJECT
public:
    InDialogBase(QWidget* parent, const QString& face, int pointSize)
        : SkinnedDialog(parent, face, pointSize, SetUp::OncePerObject)
    {
    }
};
