// The agreement number a new lease form proposes: AGR, the local year and the next count.
export function proposedAgreementNo(leaseCount, year) {
  return `AGR-${year}-${String(leaseCount + 1).padStart(3, '0')}`;
}
