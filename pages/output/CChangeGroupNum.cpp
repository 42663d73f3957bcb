/*
 * Offers four buttons, one per link group, and ends as soon as one is clicked. exec() runs
 * OnInitDialog(), which clears the result and applies the enable flags, so the caller must fill
 * m_enable first. A click reaches OnGroup(), which stores the number and accepts; closing in
 * another way leaves the 0 from the reset.
 */
#include "pages/output/CChangeGroupNum.h"

#include "controls/ControlMessages.h"
#include "controls/StaticTextStyle.h"
#include "model/Globals.h"
#include "res/SkinFonts.h"

namespace {
QString ui(const char* cn, const char* en)
{
    return QString::fromUtf8(UiText(cn, en));
}
constexpr int kIdGroup1 = 2819;
constexpr int kIdGroup2 = 2820;
constexpr int kIdGroup3 = 2821;
constexpr int kIdOk = 1;
} // namespace

CChangeGroupNum::CChangeGroupNum(QWidget* parent)
    : QDialog(parent)
    , m_units(QStringLiteral("Arial"), 9)
    , m_four(QStringLiteral("4"), this)
    , m_three(QStringLiteral("3"), this)
    , m_two(QStringLiteral("2"), this)
    , m_one(QStringLiteral("1"), this)
    , m_label(this, sstyle::SS_CENTER)
    , m_buttons { &m_one, &m_two, &m_three, &m_four }
{
    // The template's face for every control, not the desktop's default face.
    setFont(res::templateFont(QStringLiteral("Arial"), 9));
    setFixedSize(m_units.size(160, 91));
    setWindowTitle(QStringLiteral("Dialog"));
    m_label.setGeometry(m_units.rect(25, 17, 101, 17));
    m_one.setGeometry(m_units.rect(32, 41, 32, 13));
    m_two.setGeometry(m_units.rect(93, 40, 32, 13));
    m_three.setGeometry(m_units.rect(32, 63, 32, 13));
    m_four.setGeometry(m_units.rect(93, 63, 32, 13));
    ctl::setControlId(&m_label, kIdLabel);
    ctl::setControlId(&m_one, kIdGroup1);
    ctl::setControlId(&m_two, kIdGroup2);
    ctl::setControlId(&m_three, kIdGroup3);
    ctl::setControlId(&m_four, kIdOk);
    m_four.setDefault(true);
    // g is captured by value because the handler runs long after the loop has ended. GroupButton()
    // maps 1..4 to the buttons whatever order the members are declared in.
    for (int g = 1; g <= kGroups; ++g)
        connect(&GroupButton(g), &QPushButton::clicked, this, [this, g] { OnGroup(g); });
}

void CChangeGroupNum::OnInitDialog()
{
    // Cleared for each run, so a reused dialog that is cancelled does not report the earlier
    // choice.
    m_result = 0;
    setWindowTitle(ui("加入联调组", "Join Group"));
    // Groups count from 1 and the flags from 0. The flags start at 0, so a caller that sets none
    // gets four disabled buttons.
    for (int g = 1; g <= kGroups; ++g)
        GroupButton(g).setEnabled(m_enable[static_cast<std::size_t>(g - 1)] != 0);
    m_label.SetWindowText(ui("请选择要加入的联调组:", "Please select the group you want to join:"));
}

int CChangeGroupNum::exec()
{
    OnInitDialog();
    return QDialog::exec();
}

void CChangeGroupNum::OnGroup(int group)
{
    if (group < 1 || group > kGroups)
        return;
    m_result = group;
    accept();
}
