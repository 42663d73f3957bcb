#include "controls/CNumEdit.h"

#include "controls/CBitmapSlider.h"
#include "controls/KitGlobals.h"
#include "controls/WinStyles.h"

#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include <algorithm>

namespace {
constexpr int kModeDelayMs = 0;
constexpr int kModeDelayCm = 1;
constexpr int kModeDelayInch = 2;
constexpr int kModeDelayWide = 19;

bool hasDoubleByteCharacter(const QString& text)
{
    for (QChar c : text)
        if (c.unicode() >= 0x80)
            return true;
    return false;
}
} // namespace

CNumEdit::CNumEdit(QWidget* parent, int controlId)
    : QLineEdit(parent)
    , m_notify(this)
{
    ctl::setControlId(this, controlId);
    setFrame(false);
    setAutoFillBackground(false);
    setAttribute(Qt::WA_InputMethodEnabled, false); // no double-byte text can be typed
    setContextMenuPolicy(Qt::NoContextMenu);
    // The field takes a click's focus in its own press handler, which selects the whole
    // text: with a click focus the toolkit would focus it before the press arrives, and
    // the press would then put the caret into the value, so "130" typed over "125"
    // would read "121305".
    setFocusPolicy(Qt::TabFocus);
    applyColours();
    // Only the user's typing marks the field as modified; text set by the program does not.
    connect(this, &QLineEdit::textEdited, this, [this] {
        m_modified = true;
        m_userText = true;
    });
}

CNumEdit::~CNumEdit() = default;

ctl::NumFieldState& CNumEdit::state()
{
    m_state.chinese = ctl::chineseUi();
    return m_state;
}

void CNumEdit::SetMode(int mode, const QString& suffix)
{
    m_mode = mode;
    m_state.suffix = suffix.toStdString();
    RefreshText();
}

void CNumEdit::SetValue(int v)
{
    if (v > m_state.max || v < m_state.min)
        return;
    m_state.raw = v;
    RefreshText();
}

void CNumEdit::SetRange(int min, int max)
{
    m_state.min = min;
    m_state.max = max;
    m_state.raw = min;
}

void CNumEdit::SetTemperature(int t)
{
    m_state.temperature = t;
    RefreshText();
}

int CNumEdit::GetValue()
{
    if (m_modified) {
        ctl::NumUnitModes::parseQuietly(m_mode, state(), text().toStdString());
        m_modified = false;
    }
    return m_state.raw;
}

int CNumEdit::GetDelayValue()
{
    if (m_mode == kModeDelayMs || m_mode == kModeDelayWide || m_mode == kModeDelayCm || m_mode == kModeDelayInch)
        runFocusLossParser();
    return m_state.raw;
}

int CNumEdit::RefreshText()
{
    if (auto t = ctl::NumUnitModes::format(m_mode, state())) {
        const QString shown = QString::fromStdString(*t);
        // A hidden field that already shows the text keeps it: no caret, selection or
        // edit of its own can differ, and the start-up shows each value several times.
        if (isVisible() || shown != text() || isModified())
            setText(shown);
        m_userText = false;
    }
    if (m_spinBtn)
        m_spinBtn->SetCaption(text());
    invalidateUnder();
    return 1;
}

void CNumEdit::runFocusLossParser()
{
    // An owner that reads the value back (GetDelayValue) while it handles the commit
    // gets the value just parsed; parsing and notifying again would never end.
    if (m_notifyingCommit)
        return;
    const std::string typed = text().toStdString();
    if (!ctl::NumUnitModes::readable(m_mode, state(), typed)) {
        // Typed text that gives no value is refused: the field shows its value
        // again and its owner hears nothing. Text the program set stays as it is.
        // (A quiet read may have cleared the mark already; the text is still the
        // user's until the program shows a value.)
        if (m_modified || m_userText) {
            m_modified = false;
            RefreshText();
        }
        return;
    }
    if (!ctl::NumUnitModes::parseOnFocusLoss(m_mode, state(), typed, m_modified))
        return;
    if (auto t = ctl::NumUnitModes::format(m_mode, state())) {
        const QString shown = QString::fromStdString(*t);
        // A hidden field that already shows the text keeps it: no caret, selection or
        // edit of its own can differ, and the start-up shows each value several times.
        if (isVisible() || shown != text() || isModified())
            setText(shown);
        m_userText = false;
    }
    if (m_spinBtn)
        m_spinBtn->SetCaption(text());
    // The mark stays set: the owner's handler reads the fresh text back with GetValue.
    m_notifyingCommit = true;
    m_notify.sendCommand();
    m_notifyingCommit = false;
}

void CNumEdit::UpdateOffText()
{
    if (m_mode == kModeDelayMs || m_mode == kModeDelayCm || m_mode == kModeDelayInch) {
        RefreshText();
        return;
    }
    const QString off = QStringLiteral("OFF"), offCn = QStringLiteral("关闭");
    if (ctl::chineseUi() && text() == off)
        setText(offCn);
    else if (!ctl::chineseUi() && text() == offCn)
        setText(off);
}

void CNumEdit::SetHighlight(bool on)
{
    if (m_highlight == on)
        return;
    m_highlight = on;
    applyColours();
    invalidateUnder();
}

void CNumEdit::CreateSpinButton(int controlId)
{
    if (!m_spinBtn)
        m_spinBtn = std::make_unique<CSpinBtn>(this);
    m_spinBtn->setGeometry(rect());
    ctl::setControlId(m_spinBtn.get(), controlId);
    m_spinBtn->SetCaption(QString());
    m_spinBtn->setFont(font());
    m_spinBtn->hide();
}

void CNumEdit::SetSpinTarget(int notifyId, CNumSpin* spin)
{
    if (m_spinBtn)
        m_spinBtn->SetTarget(notifyId, spin);
}

void CNumEdit::StepValue(int delta)
{
    m_state.raw = std::clamp(m_state.raw + delta, m_state.min, std::max(m_state.min, m_state.max));
    RefreshText();
    m_notify.sendCommand();
}

int CNumEdit::ShowWindow(int command)
{
    if (m_shown && command == winstyle::SW_HIDE) {
        m_shown = false;
        hide();
    } else if (!m_shown && command == winstyle::SW_SHOW) {
        m_shown = true;
        show();
    } else if ((m_shown && !isVisible() && command == winstyle::SW_SHOW)
        || (!m_shown && isVisible() && command == winstyle::SW_HIDE)) {
        setVisible(command != winstyle::SW_HIDE);
    }
    return m_shown ? 1 : 0;
}

void CNumEdit::EnableWindow(bool enable)
{
    setEnabled(enable);
}

void CNumEdit::SetReadOnly(bool readOnly)
{
    invalidateUnder();
    if (m_spinBtn) {
        if (readOnly) {
            m_spinBtn->SetCaption(text());
            m_spinBtn->show();
            m_spinBtn->raise();
        } else {
            m_spinBtn->hide();
        }
    }
    setReadOnly(readOnly);
}

void CNumEdit::invalidateUnder()
{
    if (QWidget* p = parentWidget())
        p->update(geometry());
    update();
}

QColor CNumEdit::TextColour() const
{
    const int id = ctl::controlId(this);
    if (id == ctl::kIdThresholdDbuField)
        return Qt::white;
    if (m_highlight)
        return Qt::black;
    if (ctl::isMixerLevelFieldId(id)) {
        // Only a mixer column greys its fields; the same ids elsewhere stay white.
        if (auto* column = dynamic_cast<const ctl::OutputColumn*>(parentWidget()))
            return column->outputChannelIndex() == ctl::currentOutput() ? QColor(Qt::white) : greyText();
    }
    return Qt::white;
}

QColor CNumEdit::BackgroundColour() const
{
    if (ctl::controlId(this) != ctl::kIdThresholdDbuField && m_highlight)
        return highlightColour();
    return QColor();
}

void CNumEdit::applyColours()
{
    const QColor bg = BackgroundColour();
    const QColor fg = TextColour();
    const QColor base = bg.isValid() ? bg : QColor(Qt::transparent);
    // Every paint asks; the palette is copied and compared only when a colour moved.
    const QPalette& now = palette();
    bool same = true;
    for (const QPalette::ColorGroup g : { QPalette::Active, QPalette::Inactive, QPalette::Disabled })
        same = same && now.color(g, QPalette::Base) == base && now.color(g, QPalette::Window) == base
            && now.color(g, QPalette::Text) == fg && now.color(g, QPalette::WindowText) == fg
            && now.color(g, QPalette::Highlight) == QColor(51, 102, 170)
            && now.color(g, QPalette::HighlightedText) == QColor(Qt::white);
    if (same)
        return;
    QPalette pal = palette();
    pal.setColor(QPalette::Base, bg.isValid() ? bg : QColor(Qt::transparent));
    pal.setColor(QPalette::Window, bg.isValid() ? bg : QColor(Qt::transparent));
    pal.setColor(QPalette::Text, fg);
    pal.setColor(QPalette::WindowText, fg);
    pal.setColor(QPalette::Disabled, QPalette::Text, fg);
    pal.setColor(QPalette::Highlight, QColor(51, 102, 170));
    pal.setColor(QPalette::HighlightedText, Qt::white);
    if (pal != palette())
        setPalette(pal);
}

void CNumEdit::paintEvent(QPaintEvent* e)
{
    applyColours(); // the current output may have changed since the last paint
    if (const QColor bg = BackgroundColour(); bg.isValid()) {
        QPainter p(this);
        p.fillRect(rect(), bg);
    }
    QLineEdit::paintEvent(e);
}

bool CNumEdit::event(QEvent* e)
{
    const bool handled = QLineEdit::event(e);
    if (e->type() == QEvent::Polish)
        applyColours();
    return handled;
}

void CNumEdit::resizeEvent(QResizeEvent* e)
{
    QLineEdit::resizeEvent(e);
}

void CNumEdit::focusInEvent(QFocusEvent* e)
{
    QLineEdit::focusInEvent(e);
    m_highlight = true;
    applyColours();
    invalidateUnder();
    if (m_buddy)
        m_buddy->SetFocused(true);
    if (isReadOnly()) {
        if (m_spinBtn)
            m_spinBtn->SetActive(true);
    } else {
        selectAll();
    }
}

void CNumEdit::focusOutEvent(QFocusEvent* e)
{
    QLineEdit::focusOutEvent(e);
    runFocusLossParser();
    if (m_spinBtn)
        m_spinBtn->SetActive(false);
    m_highlight = false;
    applyColours();
    invalidateUnder();
    if (m_buddy)
        m_buddy->SetFocused(false);
}

void CNumEdit::OnLeftButtonDown()
{
    if (parentWidget())
        m_notify.sendCommand();
    if (!hasFocus())
        setFocus(Qt::MouseFocusReason);
}

void CNumEdit::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton) {
        if (parentWidget())
            m_notify.sendCommand();
        if (hasFocus())
            QLineEdit::mousePressEvent(e); // caret placement
        else
            setFocus(Qt::MouseFocusReason);
        return;
    }
    QLineEdit::mousePressEvent(e);
}

void CNumEdit::mouseDoubleClickEvent(QMouseEvent* e)
{
    QLineEdit::mouseDoubleClickEvent(e);
    QTimer::singleShot(0, this, [this] { setFocus(Qt::OtherFocusReason); });
}

void CNumEdit::mouseMoveEvent(QMouseEvent* e)
{
    if (isReadOnly()) {
        e->accept();
        return;
    }
    QLineEdit::mouseMoveEvent(e);
}

void CNumEdit::keyPressEvent(QKeyEvent* e)
{
    if (hasDoubleByteCharacter(e->text())) {
        e->accept(); // dropped: the field holds single-byte text only
        return;
    }
    invalidateUnder();
    QLineEdit::keyPressEvent(e);
}

void CNumEdit::inputMethodEvent(QInputMethodEvent* e)
{
    if (hasDoubleByteCharacter(e->commitString())) {
        e->accept();
        return;
    }
    QLineEdit::inputMethodEvent(e);
}
