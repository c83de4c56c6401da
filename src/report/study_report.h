// The study report: a printable A4 PDF of the open study with its header,
// the results, the work elements (time type, mean time, epsilon, required
// cycles), the build-up of the standard time, the two charts of the result
// page and the study's pictures. Field captions come from the definition
// file of the program's language; the report's own texts go through the
// window-text translation. It draws with QTextDocument on a QPdfWriter and
// renders the charts off screen, so it runs without a display (a widget
// application object must exist: the charts are widgets).
#pragma once

#include <QString>

class StudySession;
class Translator;
struct ValueAddLook;

// The report of the study as the session holds it now into xFile; the error
// text, empty when written. xTranslator may be null (German texts).
QString WriteStudyReport(StudySession &xSession, const ValueAddLook &xLook, Translator *xTranslator,
                         const QString &xFile);
