#pragma once

class ServiceRegistry;

// The rows of registration, the location cascade and password reset; called by
// setupServiceLocator after the sign-in rows, whose objects these build on.
void registerAccountFlows(ServiceRegistry& registry);
