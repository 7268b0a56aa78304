#pragma once
// The body read over the bridge, call by call: for a server that cannot run our Basic module
// (LoBodyScan), or when the in-server reader is turned off. Slow on long documents.

#include "LoPositions.h"

#include <com/sun/star/text/XText.hpp>

#include <vector>

namespace tobrane::automation::libreoffice {

// Every element of the body. Inside a guarded call; throws css::uno::Exception.
std::vector<ScannedElement> ScanBodyByCalls(const css::uno::Reference<css::text::XText>& body);

}  // namespace tobrane::automation::libreoffice
