// What the Results Plot and the Analysis Plot share: the host's grid display as their drawers take it, channel
// units and record counts from the host's data, the caption strip above each graph, and the copying of a graph
// window's drawer onto a drawer made for printing or copying.
#pragma once

#include <windows.h>

#include <string>

#include "graph/graph2d_drawer.h"

namespace Tirova {

class Document;

// Gives the drawer the host's graph display: {1, 175, grid colour, grid style, grid visible}; nothing without the
// host's display settings.
void GiveHostGridDisplay(MGraph1::Graph2DDrawer& drawer);

// The host's units text of a channel in a record, empty when the host has none.
std::wstring ChannelUnitsText(Document& document, LONG record, LONG channel);
// The number of records of the document's recording (0 when the host cannot tell).
LONG RecordCountOf(Document& document);

// The strip above a graph: `area` filled white and the text written at (2, 2) in a 9-point gadget-window font.
void PaintCaptionStrip(HDC dc, const RECT& area, const std::wstring& text);

// For a drawer made to print or copy a graph window's drawer: its X and Y display scales as set-up gives them.
void CopyDisplayScales(const MGraph1::Graph2DDrawer& from, MGraph1::Graph2DDrawer& to);
// Lays the drawer out on the rectangle when it is not inverted, then for the device context.
void PlaceDrawer(MGraph1::Graph2DDrawer& drawer, const RECT& rect, HDC layoutDc);
// The axis titles, flags and units (X, then Y) and the display info.
void CopyAxisTexts(const MGraph1::Graph2DDrawer& from, MGraph1::Graph2DDrawer& to);

// An axis as set-up opens it: limits of the whole double range, data extents -1 to 1, then the domain (X) or range
// (Y) from the settings' pair (its low end, the high end after it).
void OpenAxis(MGraph1::Graph2DDrawer& drawer, bool xAxis, const double* shown);
// A domain or range change that the drawer announced, written into the settings' X or Y pair; false for any other
// message.
bool StoreAxisChange(MessSys::Message& message, const MGraph1::Graph2DDrawer* drawer, double* xPair, double* yPair);

// Two values are close when they differ by at most 1e-8 of the larger magnitude, or both lie below 1e-30.
bool Close(double a, double b);

} // namespace Tirova
