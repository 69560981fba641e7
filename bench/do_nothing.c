/* The floor of a process start: a static program that does nothing,
 * started and waited for as an extractor is. */
int main(void) { return 0; }
