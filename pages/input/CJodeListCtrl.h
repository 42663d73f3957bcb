#pragma once
// A list that ignores the pointer: presses, double clicks and moves neither select
// nor drag. Kept with the link-group editor, whose lists are plain lists and do
// not use it.

#include <QColor>
#include <QTableWidget>

class CJodeListCtrl : public QTableWidget {
    Q_OBJECT
public:
    explicit CJodeListCtrl(QWidget* parent = nullptr);
    ~CJodeListCtrl() override;

    QColor m_textColour { 0, 0, 0 };
    QColor m_backColour { 0, 0, 0 };
    QColor m_selectColour { 0, 0, 0 };

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
};
