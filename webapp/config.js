// The one address below is the vendor website; packaging and the local server replace it.
var TOVRA_CONFIG = (function () {
  'use strict';
  var siteUrl = 'https://tovrasoft.example';
  return {
    appName: 'Tovra House Rent Management',
    siteUrl: siteUrl,
    apiUrl: siteUrl + '/api.php',
    desktopDownload: siteUrl + '/downloads/TOVRA-HOUSE-RENT-MANAGEMENT-Setup.exe',
    dataPolicy: 'Only registration/login/account-control data may be sent to the server. Tenant photos, ID document copies, properties, units, leases, rent payments, utility bills, deposits, expenses, maintenance, visitors, parking and all operational data stay on the user\'s local device.'
  };
})();
