#!/usr/bin/env bash
# Makes a throwaway CA and code-signing certificate in OUT_DIR and signs the
# test product's setups with them (for the demo; the tests make their own
# certificates in code). Nothing here is kept in the repository.
# Usage: tools/testproduct/sign-test-product.sh BUILD_DIR OUT_DIR
# Afterwards: OUT_DIR/ca.pem is the trust store (setting signature_trust_store)
# and OUT_DIR/brevio_setup*.exe are the signed setups. QM_MAKER_NAME names the
# maker in the certificates (default Quillmarsh).
set -euo pipefail
maker=${QM_MAKER_NAME:-Quillmarsh}
build=${1:?build folder}
out=${2:?output folder}
mkdir -p "$out"
chmod 700 "$out"
cd "$out"

cat > ext.cnf <<'CNF'
[ca]
basicConstraints = critical,CA:TRUE
keyUsage = critical,keyCertSign,cRLSign
subjectKeyIdentifier = hash
[signer]
basicConstraints = critical,CA:FALSE
keyUsage = critical,digitalSignature
extendedKeyUsage = codeSigning
subjectKeyIdentifier = hash
authorityKeyIdentifier = keyid
CNF

openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -days 7 \
  -subj "/O=$maker Tests/CN=$maker Demo CA" -keyout ca.key -out ca.pem \
  -extensions ca -config ext.cnf 2>/dev/null
openssl req -new -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes \
  -subj "/O=$maker Tests/CN=$maker Demo Signer" -keyout signer.key -out signer.csr 2>/dev/null
openssl x509 -req -in signer.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 7 \
  -extfile ext.cnf -extensions signer -out signer.pem 2>/dev/null
rm -f signer.csr ca.key ext.cnf ca.srl

for variant in brevio_setup brevio_setup_fail brevio_setup_hang; do
  "$build/tools/qm-sign/qm-sign" sign "$build/tools/testproduct/$variant" \
    --key signer.key --cert signer.pem --out "$out/$variant.exe" >/dev/null
  "$build/tools/qm-sign/qm-sign" verify "$out/$variant.exe" --ca ca.pem
done
