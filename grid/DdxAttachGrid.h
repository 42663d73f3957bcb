#pragma once
// Attaches a grid to the control of a dialog template that stands in its place
// (the dialog's data exchange for the grid control).

class CGridCtrl;
class QWidget;

// Only while the grid has no window: finds the child of `dialog` with control id
// `id` and lets the grid take its place (CGridCtrl::SubclassWindow, so the drop
// target and the title tip are set up). False when there is no such control or
// the grid cannot take it.
bool DdxAttachGrid(QWidget* dialog, int id, CGridCtrl& grid);
