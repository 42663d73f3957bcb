#pragma once
// The borderless popup that holds a drop list. It floats above everything, hides
// when it loses the focus or is clicked outside, and hands a pick to its owner.
// A click on the owner's own button while the popup is open only closes it; the
// press is not replayed to the button, which would open it again at once.

#include <QWidget>

#include <functional>

class CDropBtnList;

class CDropBtnWnd : public QWidget {
    Q_OBJECT
public:
    using PickHandler = std::function<void(int index)>;

    CDropBtnWnd();
    ~CDropBtnWnd() override;

    // owner: the button that dropped the popup; pick: what a pick does there.
    bool Create(QWidget* owner, PickHandler pick);
    CDropBtnList* List() const { return m_list; }
    QWidget* Owner() const { return m_owner; }
    bool IsShown() const { return isVisible(); }

    // Hands a pick to the owner (the popup's WM_USER+802).
    void Pick(int index);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* m_owner = nullptr;
    CDropBtnList* m_list = nullptr;
    PickHandler m_pick;
};
