#include "ServiceEndpoint.h"

#include "InstallationSettings.h"

ServiceEndpoint ServiceEndpoint::fromSettings(const InstallationSettings& settings) {
    ServiceEndpoint endpoint;
    endpoint.rootUrl = settings.serviceRootUrl();
    endpoint.extraCaFile = settings.serviceCaFile();
    return endpoint;
}
