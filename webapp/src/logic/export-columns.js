// The columns each list is downloaded with: a header in the page's language, the value of a
// record (amounts as plain numbers, dates and months as stored, status codes by their labels) and,
// for a workbook, the kind of the values (logic/xlsx-cells.js): 'text' unless named, so that phones,
// ID, receipt, agreement and unit numbers always stay text.
import { tr } from './language.js';
import { statusLabel } from './format.js';
import { isPlainRecord, recordAmount as amount } from './values.js';
import { leaseMonthlyTotal } from './amounts.js';
import { receiptNumber } from './receipt-serials.js';
import { sumMoney } from './money.js';

const sum = (record, keys) => sumMoney(keys.map((key) => amount(record[key])));

// Per list (the keys of LISTS in list-fields.js): the file's name, the workbook sheet's name and its
// columns, each a header, a function of the record and, for tenants, the unit of the tenant's active
// lease, and the values' kind when it is not 'text'.
export const EXPORTS = {
  units: {
    file: 'units',
    sheet: () => tr('ইউনিট', 'Units'),
    columns: () => [
      [tr('বাড়ি/ভবন', 'Property'), (unit) => unit.property],
      [tr('ইউনিট', 'Unit'), (unit) => unit.unit],
      [tr('তলা', 'Floor'), (unit) => unit.floor],
      [tr('ধরন', 'Type'), (unit) => unit.type],
      [tr('মাসিক ভাড়া', 'Monthly rent'), (unit) => amount(unit.rent), 'number'],
      [tr('সার্ভিস চার্জ', 'Service charge'), (unit) => amount(unit.service), 'number'],
      [tr('অবস্থা', 'Status'), (unit) => statusLabel(unit.status)],
      [tr('মিটার/ইউটিলিটি নম্বর', 'Meter / utility no.'), (unit) => unit.meters],
      [tr('নোট', 'Note'), (unit) => unit.note]
    ]
  },
  tenants: {
    file: 'tenants',
    sheet: () => tr('ভাড়াটিয়া', 'Tenants'),
    columns: () => [
      [tr('পূর্ণ নাম', 'Full name'), (tenant) => tenant.name],
      [tr('মোবাইল নম্বর', 'Phone'), (tenant) => tenant.phone],
      [tr('বিকল্প মোবাইল', 'Alternate phone'), (tenant) => tenant.altPhone],
      [tr('ই-মেইল', 'Email'), (tenant) => tenant.email],
      [tr('বর্তমান ইউনিট', 'Current unit'), (tenant, unit) => unit],
      [tr('পরিচয়পত্রের ধরন', 'ID type'), (tenant) => tenant.idType],
      [tr('পরিচয়পত্র নম্বর', 'ID number'), (tenant) => tenant.idNo],
      [tr('লিঙ্গ', 'Gender'), (tenant) => tenant.gender],
      [tr('জন্মতারিখ', 'Date of birth'), (tenant) => tenant.dob, 'date'],
      [tr('রক্তের গ্রুপ', 'Blood group'), (tenant) => tenant.blood],
      [tr('জাতীয়তা', 'Nationality'), (tenant) => tenant.nationality],
      [tr('পিতার নাম', 'Father'), (tenant) => tenant.father],
      [tr('মাতার নাম', 'Mother'), (tenant) => tenant.mother],
      [tr('স্বামী/স্ত্রীর নাম', 'Spouse'), (tenant) => tenant.spouse],
      [tr('পেশা', 'Profession'), (tenant) => tenant.profession],
      [tr('প্রতিষ্ঠান/কর্মস্থল', 'Organization'), (tenant) => tenant.organization],
      [tr('অফিস ঠিকানা', 'Office address'), (tenant) => tenant.officeAddress],
      [tr('বর্তমান ঠিকানা', 'Present address'), (tenant) => tenant.presentAddress],
      [tr('স্থায়ী ঠিকানা', 'Permanent address'), (tenant) => tenant.permanentAddress],
      [tr('জরুরি ব্যক্তির নাম', 'Emergency contact'), (tenant) => tenant.emergencyName],
      [tr('জরুরি মোবাইল', 'Emergency phone'), (tenant) => tenant.emergencyPhone],
      [tr('সম্পর্ক', 'Relation'), (tenant) => tenant.emergencyRelation],
      [tr('পরিবারের সদস্যদের নাম/সম্পর্ক', 'Family members / relations'), (tenant) => tenant.familyMembers],
      [tr('আগের বাড়িওয়ালা/যোগাযোগ', 'Previous landlord/contact'), (tenant) => tenant.previousLandlord],
      [tr('নোট', 'Note'), (tenant) => tenant.note]
    ]
  },
  leases: {
    file: 'agreements',
    sheet: () => tr('ভাড়ার চুক্তি', 'Rental Agreements'),
    columns: () => [
      [tr('চুক্তি নম্বর', 'Agreement no.'), (lease) => lease.agreementNo],
      [tr('ভাড়াটিয়া', 'Tenant'), (lease) => lease.tenant],
      [tr('ইউনিট', 'Unit'), (lease) => lease.unit],
      [tr('শুরুর তারিখ', 'Start date'), (lease) => lease.start, 'date'],
      [tr('শেষ তারিখ', 'End date'), (lease) => lease.end, 'date'],
      [tr('বাসা ছাড়ার তারিখ', 'Move-out date'), (lease) => lease.moveOut, 'date'],
      [tr('মাসিক ভাড়া', 'Monthly rent'), (lease) => amount(lease.monthlyRent), 'number'],
      [tr('সার্ভিস চার্জ', 'Service charge'), (lease) => amount(lease.serviceCharge), 'number'],
      [tr('জামানত', 'Deposit'), (lease) => amount(lease.deposit), 'number'],
      [tr('অগ্রিম', 'Advance'), (lease) => amount(lease.advance), 'number'],
      [tr('ভাড়া দেওয়ার দিন', 'Due day'), (lease) => lease.dueDay, 'number'],
      [tr('ভাড়া বৃদ্ধির নিয়ম', 'Increment'), (lease) => lease.increment],
      [tr('অবস্থা', 'Status'), (lease) => statusLabel(lease.status)],
      [tr('সাক্ষী ১', 'Witness 1'), (lease) => lease.witness1],
      [tr('সাক্ষী ২', 'Witness 2'), (lease) => lease.witness2],
      [tr('নোট/শর্ত', 'Note / Terms'), (lease) => lease.note]
    ]
  },
  payments: {
    file: 'payments',
    sheet: () => tr('ভাড়া আদায় ও রসিদ', 'Rent & Receipts'),
    columns: () => [
      [tr('রসিদ', 'Receipt'), (payment) => receiptNumber(payment)],
      [tr('ভাড়ার মাস', 'Rent month'), (payment) => payment.month, 'month'],
      [tr('ভাড়াটিয়া', 'Tenant'), (payment) => payment.tenant],
      [tr('ইউনিট', 'Unit'), (payment) => payment.unit],
      [tr('পরিশোধের তারিখ', 'Payment date'), (payment) => payment.date, 'date'],
      [tr('ভাড়া', 'Rent'), (payment) => amount(payment.rent), 'number'],
      [tr('সার্ভিস চার্জ', 'Service'), (payment) => amount(payment.service), 'number'],
      [tr('ইউটিলিটি', 'Utility'), (payment) => amount(payment.utility), 'number'],
      [tr('অন্যান্য চার্জ', 'Other'), (payment) => amount(payment.other), 'number'],
      [tr('ছাড়', 'Discount'), (payment) => amount(payment.discount), 'number'],
      [tr('মোট বিল', 'Total bill'), (payment) => sumMoney([sum(payment, ['rent', 'service', 'utility', 'other']), -amount(payment.discount)]), 'number'],
      [tr('আদায়', 'Paid'), (payment) => amount(payment.paid), 'number'],
      [tr('পদ্ধতি', 'Method'), (payment) => payment.method],
      [tr('নোট', 'Note'), (payment) => payment.note]
    ]
  },
  utilities: {
    file: 'utility-bills',
    sheet: () => tr('ইউটিলিটি বিল', 'Utility Bills'),
    columns: () => [
      [tr('মাস', 'Month'), (bill) => bill.month, 'month'],
      [tr('ভাড়াটিয়া', 'Tenant'), (bill) => bill.tenant],
      [tr('ইউনিট', 'Unit'), (bill) => bill.unit],
      [tr('বিদ্যুৎ', 'Electricity'), (bill) => amount(bill.electric), 'number'],
      [tr('গ্যাস', 'Gas'), (bill) => amount(bill.gas), 'number'],
      [tr('পানি', 'Water'), (bill) => amount(bill.water), 'number'],
      [tr('সার্ভিস চার্জ', 'Service charge'), (bill) => amount(bill.service), 'number'],
      [tr('অন্যান্য', 'Other'), (bill) => amount(bill.other), 'number'],
      [tr('মোট', 'Total'), (bill) => sum(bill, ['electric', 'gas', 'water', 'service', 'other']), 'number'],
      [tr('নোট', 'Note'), (bill) => bill.note]
    ]
  },
  vehicles: {
    file: 'vehicles',
    sheet: () => tr('গাড়ি ও পার্কিং', 'Vehicles & Parking'),
    columns: () => [
      [tr('ভাড়াটিয়া', 'Tenant'), (vehicle) => vehicle.tenant],
      [tr('ইউনিট', 'Unit'), (vehicle) => vehicle.unit],
      [tr('গাড়ির ধরন', 'Vehicle type'), (vehicle) => vehicle.vehicleType],
      [tr('গাড়ি নম্বর', 'Vehicle no.'), (vehicle) => vehicle.vehicleNo],
      [tr('ড্রাইভার', 'Driver'), (vehicle) => vehicle.driver],
      [tr('মোবাইল', 'Phone'), (vehicle) => vehicle.phone],
      [tr('পার্কিং স্লট', 'Parking slot'), (vehicle) => vehicle.slot],
      [tr('নোট', 'Note'), (vehicle) => vehicle.note]
    ]
  },
  maintenance: {
    file: 'maintenance',
    sheet: () => tr('মেরামত ও রক্ষণাবেক্ষণ', 'Maintenance'),
    columns: () => [
      [tr('তারিখ', 'Date'), (job) => job.date, 'date'],
      [tr('ইউনিট', 'Unit'), (job) => job.unit],
      [tr('ধরন', 'Category'), (job) => job.category],
      [tr('সমস্যা/কাজ', 'Issue / Task'), (job) => job.issue],
      [tr('খরচ', 'Cost'), (job) => amount(job.cost), 'number'],
      [tr('দায়িত্বপ্রাপ্ত', 'Assigned to'), (job) => job.assigned],
      // Any job not done is open, as the list's filter and the navigation count it.
      [tr('অবস্থা', 'Status'), (job) => statusLabel(job.status === 'done' ? 'done' : 'open')],
      [tr('নোট', 'Note'), (job) => job.note]
    ]
  },
  visitors: {
    file: 'visitors',
    sheet: () => tr('ভিজিটর ও নিরাপত্তা', 'Visitors & Security'),
    columns: () => [
      [tr('তারিখ', 'Date'), (entry) => entry.date, 'date'],
      [tr('ভাড়াটিয়া', 'Tenant'), (entry) => entry.tenant],
      [tr('ইউনিট', 'Unit'), (entry) => entry.unit],
      [tr('ভিজিটরের নাম', 'Visitor name'), (entry) => entry.visitor],
      [tr('মোবাইল', 'Phone'), (entry) => entry.phone],
      [tr('প্রবেশ সময়', 'Entry time'), (entry) => entry.entry],
      [tr('বাহির সময়', 'Exit time'), (entry) => entry.exit],
      [tr('উদ্দেশ্য', 'Purpose'), (entry) => entry.purpose]
    ]
  },
  expenses: {
    file: 'expenses',
    sheet: () => tr('খরচ', 'Expenses'),
    columns: () => [
      [tr('তারিখ', 'Date'), (expense) => expense.date, 'date'],
      [tr('ধরন', 'Category'), (expense) => expense.category],
      [tr('বিবরণ', 'Description'), (expense) => expense.description],
      [tr('টাকা', 'Amount'), (expense) => amount(expense.amount), 'number'],
      [tr('পদ্ধতি', 'Method'), (expense) => expense.method],
      [tr('নোট', 'Note'), (expense) => expense.note]
    ]
  },
  notices: {
    file: 'notices',
    sheet: () => tr('নোটিশ', 'Notices'),
    columns: () => [
      [tr('তারিখ', 'Date'), (notice) => notice.date, 'date'],
      [tr('শিরোনাম', 'Title'), (notice) => notice.title],
      [tr('নোটিশ', 'Notice'), (notice) => notice.body]
    ]
  },
  // The dashboard's rows of the month's rent status ({ lease, state, balance }).
  rentStatus: {
    file: 'rent-status',
    sheet: () => tr('এই মাসের ভাড়া অবস্থা', 'Current month rent status'),
    columns: () => [
      [tr('ভাড়াটিয়া', 'Tenant'), (row) => row.lease.tenant],
      [tr('ইউনিট', 'Unit'), (row) => row.lease.unit],
      [tr('চুক্তি নম্বর', 'Agreement no.'), (row) => row.lease.agreementNo],
      [tr('মাসিক', 'Monthly'), (row) => leaseMonthlyTotal(row.lease), 'number'],
      [tr('অবস্থা', 'Status'), (row) => statusLabel(row.state)],
      [tr('বকেয়া', 'Owed'), (row) => Math.max(0, amount(row.balance)), 'number']
    ]
  },
  // The reports' dues ({ lease, balance, months }), oldest first.
  dues: {
    file: 'dues',
    sheet: () => tr('বকেয়া তালিকা', 'Dues'),
    columns: () => [
      [tr('ভাড়াটিয়া', 'Tenant'), (due) => due.lease.tenant],
      [tr('ইউনিট', 'Unit'), (due) => due.lease.unit],
      [tr('চুক্তি নম্বর', 'Agreement no.'), (due) => due.lease.agreementNo],
      [tr('বকেয়া মাস', 'Months owed'), (due) => due.months.length, 'number'],
      [tr('প্রথম বকেয়া মাস', 'First month owed'), (due) => due.months[0], 'month'],
      [tr('শেষ বকেয়া মাস', 'Last month owed'), (due) => due.months[due.months.length - 1], 'month'],
      [tr('আগের জের বাকি', 'Brought forward, unpaid'), (due) => amount(due.forward), 'number'],
      [tr('বকেয়া', 'Owed'), (due) => amount(due.balance), 'number']
    ]
  }
};

// The header row and a row per record, with the sheet's name and each column's kind. A value in a
// list that is no record (from a hand-edited file) gives a row of empty fields, so the rest still
// comes out. With `buildingOf` (several buildings), a first column names each row's building; the
// units' list names it already.
export function exportSheet(key, listed, extra, buildingOf = null) {
  const columns = EXPORTS[key].columns();
  if (buildingOf && key !== 'units') columns.unshift([tr('ভবন', 'Building'), (record) => buildingOf(record)]);
  const rows = listed.map((record) => {
    const read = isPlainRecord(record) ? record : {};
    const more = extra && isPlainRecord(record) ? extra(record) : undefined;
    return columns.map(([, value]) => value(read, more));
  });
  return { name: EXPORTS[key].sheet(), kinds: columns.map(([, , kind = 'text']) => kind), rows: [columns.map(([header]) => header), ...rows] };
}

export function exportTable(key, listed, extra, buildingOf = null) {
  return exportSheet(key, listed, extra, buildingOf).rows;
}

function paymentText(payment) {
  return `${payment.date} • ${tr('রসিদ', 'Receipt')} ${receiptNumber(payment)} • ${payment.method} • ${amount(payment.paid)}`;
}

// The statement's columns: a header, the value of a month's line of a lease, and the kind.
const statementColumns = (buildingOf) => [
  [tr('চুক্তি নম্বর', 'Agreement no.'), (lease) => lease.agreementNo],
  [tr('ভাড়াটিয়া', 'Tenant'), (lease) => lease.tenant],
  ...(buildingOf ? [[tr('ভবন', 'Building'), (lease) => buildingOf(lease)]] : []),
  [tr('ইউনিট', 'Unit'), (lease) => lease.unit],
  [tr('মাস', 'Month'), (lease, line) => line.month, 'month'],
  [tr('ভাড়া + সার্ভিস', 'Rent + service'), (lease, line) => sumMoney([line.rent, line.service]), 'number'],
  [tr('ইউটিলিটি', 'Utility'), (lease, line) => line.utility, 'number'],
  [tr('অন্যান্য − ছাড়', 'Other − discount'), (lease, line) => sumMoney([line.other, -line.discount, line.final]), 'number'],
  [tr('মোট বিল', 'Total bill'), (lease, line) => line.charges, 'number'],
  [tr('আদায়', 'Paid'), (lease, line) => line.paid, 'number'],
  [tr('জামানত ও অগ্রিম থেকে সমন্বয়', 'Settled from deposit and advance'), (lease, line) => line.settled || 0, 'number'],
  [tr('এই মাসের বাকি', 'Unpaid of the month'), (lease, line) => line.owed || 0, 'number'],
  [tr('স্থিতি', 'Balance'), (lease, line) => line.balance, 'number'],
  [tr('পরিশোধ (তারিখ • রসিদ • পদ্ধতি • টাকা)', 'Payments (date • receipt • method • amount)'), (lease, line) => line.payments.map(paymentText).join('\n')]
];

// A statement as a sheet: a row per month of each account (as the ledger gives them), with the
// figures the printed statement shows; with `buildingOf`, the building of each lease too.
export function statementSheet(accounts, buildingOf = null) {
  const columns = statementColumns(buildingOf);
  const row = (lease, line) => columns.map(([, value]) => value(lease, line));
  // A balance brought forward stands before the months as a line of its own.
  const forwardLine = (forward) => ({
    month: tr('আগের জের', 'Brought forward'), rent: 0, service: 0, utility: 0, other: 0, discount: 0, final: 0,
    charges: forward.amount, paid: 0, settled: 0, owed: forward.owed, balance: forward.amount, payments: []
  });
  const rows = accounts.flatMap(({ lease, months, forward }) => [
    ...(forward ? [row(lease, forwardLine(forward))] : []), ...months.map((line) => row(lease, line))]);
  return { name: tr('ভাড়ার বিবরণী', 'Rent Statement'), kinds: columns.map(([, , kind = 'text']) => kind), rows: [columns.map(([header]) => header), ...rows] };
}

export function statementTable(accounts, buildingOf = null) {
  return statementSheet(accounts, buildingOf).rows;
}
