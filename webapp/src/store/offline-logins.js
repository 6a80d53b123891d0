// The password verifiers of the accounts that logged in on this device, kept by phone number.
import { withVerifier } from '../logic/password-check.js';
import { VERIFIERKEY, readKey, writeKey } from './local-keys.js';

export function readVerifiers() {
  try {
    const kept = JSON.parse(readKey(VERIFIERKEY));
    return kept && typeof kept === 'object' && !Array.isArray(kept) ? kept : {};
  } catch (e) {
    return {};
  }
}

export function keepVerifier(verifier) {
  writeKey(VERIFIERKEY, JSON.stringify(withVerifier(readVerifiers(), verifier)));
}
