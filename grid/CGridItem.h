#pragma once
// One grid cell, and the record through which a cell is read and written.

#include "grid/GridDefs.h"

#include <QFont>
#include <QString>

#include <cstdint>

using GridLParam = std::intptr_t;

struct CGridItem {
    unsigned m_state = 0;
    unsigned m_format = 0;
    QString m_text;
    // Written together with m_text by SetItemText; nothing of the program reads it.
    QString m_text2;
    int m_image = -1;
    COLORREF m_bkColor = grid::CLR_DEFAULT;
    COLORREF m_fgColor = grid::CLR_DEFAULT;
    QFont m_font;
    GridLParam m_data = 0;
    virtual ~CGridItem() = default;
};

// Field order is fixed: the in-place editors hand it to the grid inside a
// GridEditNotify.
struct GridItemRecord {
    int row = 0;
    int col = 0;
    unsigned mask = 0;
    unsigned state = 0;
    unsigned format = 0;
    QString text;
    int image = -1;
    COLORREF bkColor = grid::CLR_DEFAULT;
    COLORREF fgColor = grid::CLR_DEFAULT;
    GridLParam data = 0; // an editor puts its last key here
    QFont font;
};
