/*
 * Prompts for a preset name, starting from the name already stored under that number. The number
 * has to be set before the first showing or DoModal, since the set-up reads it once to fill the
 * field and the label. The typed text reaches m_name only through accept(), so a cancelled run
 * leaves m_name as it was.
 */
#include "app/CSaveDlg.h"

#include "controls/CChEnEdit.h"
#include "controls/CaptionFit.h"
#include "model/DataDefine.h"
#include "model/Globals.h"
#include "res/DialogUnits.h"
#include "res/SkinFonts.h"

#include <QLabel>
#include <QPushButton>
#include <QShowEvent>

namespace {
constexpr int kFontPoints = 9;
}

CSaveDlg::CSaveDlg(QWidget* parent)
    : QDialog(parent)
{
    const res::DialogUnits du(QStringLiteral("Arial"), kFontPoints);
    // The template's face for every control, not the desktop's default face.
    setFont(res::templateFont(QStringLiteral("Arial"), kFontPoints));
    setFixedSize(du.size(135, 51));
    m_edit = new CChEnEdit(this);
    m_edit->setObjectName(QStringLiteral("2726"));
    m_edit->setGeometry(du.rect(43, 7, 79, 13));
    m_label = new QLabel(this);
    m_label->setGeometry(du.rect(4, 10, 38, 8));
    m_ok = new QPushButton(this);
    m_ok->setGeometry(du.rect(10, 31, 50, 14));
    m_ok->setDefault(true);
    m_cancel = new QPushButton(this);
    m_cancel->setGeometry(du.rect(75, 31, 50, 14));
    connect(m_ok, &QPushButton::clicked, this, &CSaveDlg::accept);
    connect(m_cancel, &QPushButton::clicked, this, &CSaveDlg::reject);
}

void CSaveDlg::OnInitDialog()
{
    m_initialised = true;
    // Thirteen characters of two bytes each would take 26 bytes, so a byte limit is set beside the
    // character limit.
    m_edit->setMaxLength(kNameLimit);
    m_edit->SetByteLimit(kNameLimit);
    m_edit->SetDbcsAlign(1);
    QString stored;
    // Presets count from 1 and the array from 0, so preset 1 reads element 0. A number outside the
    // range leaves the field empty instead of indexing outside the array.
    if (m_preset >= 1 && m_preset <= kMachinePresets)
        stored = QString::fromStdString(FixedBufferToString(
            g_machinePresets[static_cast<std::size_t>(m_preset - 1)].presetName(), kPresetNameSize));
    m_edit->setText(stored);
    m_label->setText(QString::fromUtf8(UiText("序号:", "No.")) + QString::number(m_preset));
    m_ok->setText(QString::fromUtf8(UiText("确定", "OK")));
    m_cancel->setText(QString::fromUtf8(UiText("取消", "Cancel")));
    setWindowTitle(QString::fromUtf8(UiText("请输入场景名", "Please enter the preset name")));
    captionfit::FitCaption(this);
    m_edit->setFocus();
}

int CSaveDlg::DoModal()
{
    if (!m_initialised)
        OnInitDialog();
    return exec() == QDialog::Accepted ? 1 : 2;
}

void CSaveDlg::accept()
{
    m_name = m_edit->text();
    QDialog::accept();
}

void CSaveDlg::showEvent(QShowEvent* event)
{
    if (!m_initialised)
        OnInitDialog();
    QDialog::showEvent(event);
}
