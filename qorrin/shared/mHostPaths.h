#pragma once

#include <QString>

namespace qorrin {

// A path under the host folder in the host's own variable form: with host
// folder "C:\TC\", "c:\tc\wcmicons.dll" gives "%Commander_Path%\wcmicons.dll"
// and "C:\TC" gives "%Commander_Path%" (letter case ignored); any other path,
// or any path while no host folder is known, comes back unchanged. Unlike
// UnExpandPath it does not depend on the UnExpandPaths setting.
QString ContractHostPath(const QString& strPath);

} // namespace qorrin
