/*
 * Modal question for the copy direction, with the answer left in m_direction. The constructor
 * builds and places the controls, and exec fills in the texts of the current language before each
 * run. The controls are members with the dialog as parent, so they are destroyed before the
 * QDialog base and not deleted twice.
 */
#include "pages/output/CAll_Link_Dlg.h"

#include "controls/ControlMessages.h"
#include "controls/StaticTextStyle.h"
#include "model/Globals.h"
#include "res/SkinFonts.h"

namespace {
QString ui(const char* cn, const char* en)
{
    return QString::fromUtf8(UiText(cn, en));
}
} // namespace

CAll_Link_Dlg::CAll_Link_Dlg(QWidget* parent)
    : QDialog(parent)
    , m_units(QStringLiteral("Arial"), 9)
    , m_ok(this)
    , m_cancel(this)
    , m_prompt(this, sstyle::SS_CENTER)
    , m_leftToRight(this)
    , m_rightToLeft(this)
{
    // The template's face for every control, not the desktop's default face.
    setFont(res::templateFont(QStringLiteral("Arial"), 9));
    setFixedSize(m_units.size(183, 78));
    m_prompt.setGeometry(m_units.rect(8, 5, 170, 16));
    m_leftToRight.setGeometry(m_units.rect(58, 25, 91, 10));
    m_rightToLeft.setGeometry(m_units.rect(58, 39, 91, 10));
    m_ok.setGeometry(m_units.rect(37, 56, 50, 14));
    m_cancel.setGeometry(m_units.rect(101, 56, 50, 14));
    ctl::setControlId(&m_prompt, kIdPrompt);
    ctl::setControlId(&m_leftToRight, kIdLeftToRight);
    ctl::setControlId(&m_rightToLeft, kIdRightToLeft);
    m_ok.setDefault(true);
    m_leftToRight.setChecked(true);
    // A click stores the choice at once.
    connect(&m_leftToRight, &QAbstractButton::clicked, this, [this] { m_direction = 0; });
    // Cancel does not undo this, so the caller has to check the result of exec before using
    // m_direction.
    connect(&m_rightToLeft, &QAbstractButton::clicked, this, [this] { m_direction = 1; });
    connect(&m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(&m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Checks the button that matches m_direction, so a reused dialog opens with the previous choice
// and a caller can preset it.
void CAll_Link_Dlg::OnInitDialog()
{
    (m_direction == 0 ? m_leftToRight : m_rightToLeft).setChecked(true);
    m_prompt.SetWindowText(ui("联调前需要同步左右通道的数据,\n请选择同步方式",
        "Need to synchronize the data transfer, \nplease select sync mode"));
    m_leftToRight.setText(ui("从左复制到右", "Copy from left to right"));
    m_rightToLeft.setText(ui("从右复制到左", "Copy from right to left "));
    m_ok.setText(ui("确定", "OK"));
    m_cancel.setText(ui("取消", "Cancel"));
    setWindowTitle(ui(g_textPromptCn, g_textPromptEn));
}

int CAll_Link_Dlg::exec()
{
    // Runs on each call, so a language change between two runs is picked up; a plain show() would
    // leave the texts unset.
    OnInitDialog();
    return QDialog::exec();
}
