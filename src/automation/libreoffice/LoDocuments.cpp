#include "LoDocuments.h"

namespace tobrane::automation::libreoffice {

struct LoDocuments::Impl {};

LoDocuments::LoDocuments(LoSession&) : d(std::make_unique<Impl>()) {}
LoDocuments::~LoDocuments() = default;

}  // namespace tobrane::automation::libreoffice
