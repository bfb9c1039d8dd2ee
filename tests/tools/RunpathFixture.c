/* A program linked with a bad run path on purpose: the run path check must refuse it. */
int main(void) { return 0; }
