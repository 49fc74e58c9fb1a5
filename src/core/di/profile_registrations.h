#pragma once

class ServiceRegistry;

// The rows of the profile: its data sources, repositories, use cases and the state holders of
// its screens; called by setupServiceLocator after the account flows, whose location lists the
// profile's place names come from.
void registerProfile(ServiceRegistry& registry);
