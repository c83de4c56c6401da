// The header forms of the result page lay their captions and fields out in
// three columns; where the window is narrower than that, in two or one, so
// that no value stands beyond the window's edge.
#pragma once

class QScrollArea;
class QWidget;

// Lets xForm (built by RecordFormBinder::buildForm, shown in xArea, maybe
// beside other panels) take as many columns, up to xMaxColumns, as the width
// of xArea holds.
void ReflowFormInArea(QScrollArea *xArea, QWidget *xForm, int xMaxColumns);
