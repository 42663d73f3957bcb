/*
 * A modal dialog with two radio buttons plus OK and Cancel. The constructor lays out the controls
 * with neutral texts; exec() then runs OnInitDialog(), which turns the public m_pairIndex and
 * m_radio into captions and a checked button. Control goes back the other way through the click
 * handlers, which write m_radio. The caller therefore sets both values after construction and
 * before exec().
 */
#include "pages/output/CCH_Link_Dlg.h"

#include "controls/CaptionFit.h"
#include "controls/ControlMessages.h"
#include "res/SkinFonts.h"

#include <array>

namespace {
struct PairTexts {
    const char* first;
    const char* second;
    const char* caption;
};
// English only, as the dialog always was.
constexpr std::array<PairTexts, 3> kPairs = { {
    { "CH1 be applied?", "CH2 be applied? ", "Linking of CH1 and CH2 channel" },
    { "CH3 be applied? ", "CH4 be applied? ", "Linking of CH3 and CH4 channel" },
    { "CH5 be applied? ", "CH6 be applied? ", "Linking of CH5 and CH6 channel" },
} };
} // namespace

CCH_Link_Dlg::CCH_Link_Dlg(QWidget* parent)
    : QDialog(parent)
    , m_units(QStringLiteral("Arial"), 9)
    , m_label(QStringLiteral("Which channel data should be applied? "), this)
    , m_first(this)
    , m_second(this)
    , m_ok(QStringLiteral("OK"), this)
    , m_cancel(QStringLiteral("Cancel"), this)
{
    // The template's face for every control, not the desktop's default face.
    setFont(res::templateFont(QStringLiteral("Arial"), 9));
    setFixedSize(m_units.size(166, 96));
    setWindowTitle(QStringLiteral("Link"));
    m_label.setGeometry(m_units.rect(6, 11, 150, 10));
    m_first.setGeometry(m_units.rect(6, 33, 101, 8));
    m_second.setGeometry(m_units.rect(6, 49, 97, 8));
    m_ok.setGeometry(m_units.rect(56, 79, 50, 14));
    m_cancel.setGeometry(m_units.rect(112, 79, 50, 14));
    ctl::setControlId(&m_first, kIdFirst);
    ctl::setControlId(&m_second, kIdSecond);
    m_ok.setDefault(true);
    // A click stores its index at once, not on OK, so m_radio holds the last click even after
    // Cancel. Only the result of exec() tells the two endings apart.
    connect(&m_first, &QAbstractButton::clicked, this, [this] { m_radio = 0; });
    connect(&m_second, &QAbstractButton::clicked, this, [this] { m_radio = 1; });
    connect(&m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(&m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void CCH_Link_Dlg::OnInitDialog()
{
    (m_radio == 0 ? m_first : m_second).setChecked(true);
    if (m_pairIndex < 0 || m_pairIndex >= static_cast<int>(kPairs.size()))
        return; // any other pair keeps the template's texts
    const PairTexts& t = kPairs[static_cast<std::size_t>(m_pairIndex)];
    m_first.setText(QString::fromLatin1(t.first));
    m_second.setText(QString::fromLatin1(t.second));
    setWindowTitle(QString::fromLatin1(t.caption));
    captionfit::FitCaption(this);
}

int CCH_Link_Dlg::exec()
{
    // Done at each run rather than in the constructor, because the pair index is known only after
    // construction.
    OnInitDialog();
    return QDialog::exec();
}
