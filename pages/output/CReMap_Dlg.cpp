/*
 * Asks a three-button question and keeps the answer in m_result. The constructor lays out the
 * controls once, exec sets their texts before each run, and each button handler stores its result
 * before it closes the dialog. Both accepting buttons make exec return the same code, so a caller
 * can tell them apart only by m_result.
 */
#include "pages/output/CReMap_Dlg.h"

#include "controls/ControlMessages.h"
#include "model/Globals.h"
#include "res/SkinFonts.h"

namespace {
QString ui(const char* cn, const char* en)
{
    return QString::fromUtf8(UiText(cn, en));
}
} // namespace

CReMap_Dlg::CReMap_Dlg(QWidget* parent)
    : QDialog(parent)
    , m_units(QStringLiteral("Arial"), 9)
    , m_text(this)
    , m_ok(this)
    , m_cancel(this)
    , m_default(this)
{
    // The template's face for every control, not the desktop's default face.
    setFont(res::templateFont(QStringLiteral("Arial"), 9));
    setFixedSize(m_units.size(183, 78));
    m_ok.setGeometry(m_units.rect(9, 56, 50, 14));
    m_default.setGeometry(m_units.rect(67, 56, 50, 14));
    m_cancel.setGeometry(m_units.rect(125, 56, 50, 14));
    m_text.setGeometry(m_units.rect(1, 30, 180, 16));
    m_text.setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    ctl::setControlId(&m_text, kIdText);
    ctl::setControlId(&m_default, kIdDefault);
    m_ok.setDefault(true);
    connect(&m_ok, &QPushButton::clicked, this, &CReMap_Dlg::OnOK);
    connect(&m_default, &QPushButton::clicked, this, &CReMap_Dlg::OnDefault);
    connect(&m_cancel, &QPushButton::clicked, this, &CReMap_Dlg::OnCancel);
}

void CReMap_Dlg::OnInitDialog()
{
    m_text.setText(ui("输出配置清空或恢复默认", "The output map emptied or restore default"));
    m_ok.setText(ui("清空", "Emptied"));
    m_default.setText(ui("默认", "Default"));
    m_cancel.setText(ui("取消", "Cancel"));
    setWindowTitle(ui(g_textPromptCn, g_textPromptEn));
}

int CReMap_Dlg::exec()
{
    // UiText is asked again on every run, so the texts are not fixed at construction.
    OnInitDialog();
    return QDialog::exec();
}

void CReMap_Dlg::OnOK()
{
    m_result = kResultEmpty;
    QDialog::accept();
}

void CReMap_Dlg::OnDefault()
{
    m_result = kResultDefault;
    QDialog::accept();
}

void CReMap_Dlg::OnCancel()
{
    m_result = kResultCancel;
    // Named with its class because the override below calls OnCancel; an unqualified call would
    // recurse without end.
    QDialog::reject();
}

// Esc and the close box come here.
void CReMap_Dlg::reject()
{
    // Stores the cancel result too, so a reused object does not keep the 1 or 2 of an earlier run.
    OnCancel();
}
