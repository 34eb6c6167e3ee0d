#pragma once
// The profiles of the certificate and guide exports this build carries.
#include <string>
#include <vector>

#include "certificates/frame/PerfilCertificado.h"

namespace certificados {

const std::vector<const TPerfilCertificado*>& Perfis();
// The profile of an export name, compared without regard to case; nullptr when none.
const TPerfilCertificado* PerfilDoExport(const std::string& nome);

}  // namespace certificados
