#pragma once
// Values that look random because they name public things, in the forms
// their formats publish: the address of a wallet on a blockchain, a digest
// written with its algorithm's name, a content identifier, a time-ordered
// or compact UUID, and text that was only base64 encoded. Each is a whole text; none is a credential, however
// high its entropy.
#include <string_view>

namespace fenx {

// The receiving address of a wallet: Bitcoin and its forks, Litecoin,
// Dogecoin, Dash, Zcash, Tron, Ripple, Monero, Tezos, Polkadot, Solana,
// Stellar, and the bech32 addresses of Bitcoin, Litecoin, Cardano, Cosmos
// chains and Nostr's public keys. (Ethereum's 0x addresses have a pattern
// of their own.)
bool is_wallet_address(std::string_view text);

// A wallet address, a named digest ("sha384-…" of integrity attributes), an
// IPFS content identifier, a compact UUID of a defined version, a ULID, or
// base64 that decodes to written text.
bool is_public_identifier(std::string_view text);

}  // namespace fenx
