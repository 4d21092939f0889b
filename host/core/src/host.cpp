/*
 * Wires the host together: the app receives the agent, updater and proxy, and the asset handler
 * gets the console tree and the proxy.
 */
#include "orvane/host.h"

#include "orvane/product_profile.h"

namespace orvane {

Host::Host(const assets::Tree& console)
    : console_(console),
      agent_(),
      clientUpdate_(profile::PublicURL("versions.json")),
      proxy_(),
      app_(agent_, clientUpdate_, proxy_),
      assetHandler_(console_, proxy_) {}

}  // namespace orvane
