#pragma once
// A simpler drop-down button that shares the combo button's popup and list: a
// framed face with the caption and a downward triangle, a hot look while the
// mouse is over it, and a list that drops below it and closes again when the
// mouse leaves both the button and the list.

#include "controls/ControlMessages.h"

#include <QColor>
#include <QFont>
#include <QWidget>

#include <memory>

class CDropBtnWnd;
class CDropBtnList;

class CDropBtn : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxPopupHeight = 100;
    static constexpr int kTriangleRightGap = 5;

    struct Settings {
        QColor text; // invalid: the built-in default
        QColor background; // invalid: the built-in default
        bool ownFont = false;
        QFont font; // used when ownFont is set; else Arial 15 px
        QString caption;
    };

    explicit CDropBtn(QWidget* parent = nullptr);
    CDropBtn(QWidget* parent, const Settings& settings);
    ~CDropBtn() override;

    int AddString(const QString& text);
    void ResetContent();
    // A pick sets the caption when this is on.
    void SetCaptionFollowsPick(bool on) { m_captionFollowsPick = on; }
    void SetCaption(const QString& caption);
    QString Caption() const { return m_caption; }
    bool IsHot() const { return m_hot; }
    bool IsDroppedDown() const;
    void ShowDropDown();
    CDropBtnWnd* Popup() const { return m_popup.get(); }
    CDropBtnList* List() const;
    void OnPicked(int index);

    void setMessageTarget(plat::MessageTarget* t) { m_notifier.setMessageTarget(t); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    // Hides the open list when `global` lies over neither the button nor the list.
    void hideIfPointerLeft(const QPoint& global);

    QColor m_text;
    QColor m_background;
    QFont m_font;
    QString m_caption;
    bool m_hot = false;
    bool m_captionFollowsPick = true;
    std::unique_ptr<CDropBtnWnd> m_popup;
    ctl::ControlNotifier m_notifier { this };
};
