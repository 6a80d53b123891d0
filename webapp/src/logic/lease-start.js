// A lease's rent account counts its months from the start date. Earlier versions saved leases
// without one; such a lease, or one whose start is no date, is listed for the landlord to see.
import { monthOfDate } from './months.js';

export function leasesWithoutStart(leases) {
  return leases.filter((lease) => lease && typeof lease === 'object' && monthOfDate(lease.start) === null);
}
