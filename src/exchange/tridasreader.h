#pragma once

#include "exchange/tridasdocument.h"

#include <QByteArray>
#include <QString>

class QXmlStreamReader;
class TFormatError;

// Reads a TRiDaS 1.2.2 document (root `tridas` or a lone `project`) into the document,
// which is emptied first. Elements count by their namespace, whatever prefix the file
// gives it. False with the error set (file and line) when the file cannot be read, is no
// well-formed XML, declares a DTD, or is no TRiDaS 1.2.2 document (other roots, other
// TRiDaS versions); the document is then empty. A ring value that is not a number refuses
// only its series (TTridasSeries::problem).
bool ReadTridasFile(const QString &fileName, TTridasDocument &document, TFormatError *error);
bool ReadTridasData(const QByteArray &bytes, const QString &fileName, TTridasDocument &document,
                    TFormatError *error);

// The pieces other TRiDaS readers (the Tellervo client) share. Each expects the reader on
// the start element named and leaves it on that element's end element.

// A measurementSeries or derivedSeries; fileName names the series' problem.
void ReadTridasSeries(QXmlStreamReader &xml, TTridasSeries &series, const QString &fileName);
// A woodCompleteness: pith and sapwood presence and the number of sapwood rings.
void ReadTridasWoodCompleteness(QXmlStreamReader &xml, TTridasSeries &series);
// A taxon (TridasTaxon): its text, else its attribute `normal`, else "UNKN".
QString ReadTridasTaxon(QXmlStreamReader &xml);
// True when the reader stands on a TRiDaS 1.2.2 element of that name.
bool IsTridasElement(const QXmlStreamReader &xml, const char *name);
